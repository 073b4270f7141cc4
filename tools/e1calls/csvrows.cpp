// SPDX-License-Identifier: Apache-2.0
#include "csvrows.h"

#include "callstore/utctime.h"

namespace e1calls {

const char *const kCallsHeader = "id,site,start,answer,end,board,port,channel,direction,category,"
                                 "ani,dnis,result,answered,duration,recording";
const char *const kProblemsHeader = "id,recording,problem,detail";

namespace {
std::string number(const std::optional<int> &value)
{
    return value ? std::to_string(*value) : std::string();
}

std::string time(const std::optional<calls::Time> &value)
{
    return value ? calls::formatUtc(*value) : std::string();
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

std::string callLine(const calls::StoredCall &stored)
{
    const calls::CallRecord &call = stored.call;
    // As e1decode writes a withheld number.
    const std::string calling = call.callingNumberRestricted ? "restricted" : call.callingNumber;
    return std::to_string(stored.id) + ',' + csvField(stored.site) + ',' +
           calls::formatUtc(call.seizure) + ',' + time(call.answer) + ',' + time(call.end) + ',' +
           std::to_string(call.board) + ',' + std::to_string(call.port) + ',' +
           std::to_string(call.channel) + ',' + calls::directionName(call.direction) + ',' +
           number(call.category) + ',' + csvField(calling) + ',' + csvField(call.dialledNumber) +
           ',' + number(call.bSignal) + ',' + (call.answered() ? "yes" : "no") + ',' +
           calls::formatSeconds(call.talkTime()) + ',' + csvField(call.recording);
}

std::string problemLine(const calls::RecordingProblem &problem)
{
    return std::to_string(problem.callId) + ',' + csvField(problem.path) + ',' +
           calls::problemName(problem.kind) + ',' + csvField(problem.detail);
}

} // namespace e1calls
