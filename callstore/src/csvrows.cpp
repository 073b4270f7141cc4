// SPDX-License-Identifier: Apache-2.0
#include "callstore/csvrows.h"

#include "callrecord/utctime.h"

namespace calls {

const char *const kCallsCsvHeader =
    "id,site,start,answer,end,board,port,channel,direction,category,"
    "ani,dnis,result,answered,duration,recording";
const char *const kProblemsCsvHeader = "id,recording,problem,detail";

namespace {
std::string number(const std::optional<int> &value)
{
    return value ? std::to_string(*value) : std::string();
}

std::string time(const std::optional<Time> &value)
{
    return value ? formatUtc(*value) : std::string();
}

} // namespace

std::string csvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string callCsvLine(const StoredCall &stored)
{
    const CallRecord &call = stored.call;
    // As e1decode writes a withheld number.
    const std::string calling = call.callingNumberRestricted ? "restricted" : call.callingNumber;
    return std::to_string(stored.id) + ',' + csvField(stored.site) + ',' + formatUtc(call.seizure) +
           ',' + time(call.answer) + ',' + time(call.end) + ',' + std::to_string(call.board) + ',' +
           std::to_string(call.port) + ',' + std::to_string(call.channel) + ',' +
           directionName(call.direction) + ',' + number(call.category) + ',' + csvField(calling) +
           ',' + csvField(call.dialledNumber) + ',' + number(call.bSignal) + ',' +
           (call.answered() ? "yes" : "no") + ',' + formatSeconds(call.talkTime()) + ',' +
           csvField(call.recording);
}

std::string problemCsvLine(const RecordingProblem &problem)
{
    return std::to_string(problem.callId) + ',' + csvField(problem.path) + ',' +
           problemName(problem.kind) + ',' + csvField(problem.detail);
}

} // namespace calls
