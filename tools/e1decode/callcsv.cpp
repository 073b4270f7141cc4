// SPDX-License-Identifier: Apache-2.0
#include "callcsv.h"

#include "callrecord/utctime.h"

#include <cstdio>

namespace e1decode {

const char *const kCallCsvHeader =
    "start,end,channel,direction,category,ani,dnis,result,answered,duration,metering_pulses";

namespace {
// An MF signal, or nothing when the call never got that far.
std::string number(const std::optional<int> &value)
{
    return value ? std::to_string(*value) : std::string();
}

// Seconds to the millisecond, as spreadsheets read them.
std::string seconds(e1::CaptureTime micros)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld",
                  static_cast<long long>(micros / calls::kMicrosPerSecond),
                  static_cast<long long>(micros % calls::kMicrosPerSecond / 1000));
    return text;
}
} // namespace

std::string callCsvLine(const calls::CallRecord &call)
{
    // A call still open when the capture ended has no end time.
    return calls::formatUtc(call.seizure) + ',' + (call.end ? calls::formatUtc(*call.end) : "") +
           ',' + std::to_string(call.channel) + ',' +
           (call.direction == calls::Direction::Incoming ? "incoming" : "outgoing") + ',' +
           number(call.category) + ',' +
           (call.callingNumberRestricted ? "restricted" : call.callingNumber) + ',' +
           call.dialledNumber + ',' + number(call.bSignal) + ',' +
           (call.answered() ? "yes" : "no") + ',' + seconds(call.talkTime()) + ',' +
           std::to_string(call.meteringPulses);
}

void CallCsv::callEnded(const calls::CallRecord &call)
{
    out_.line(callCsvLine(call));
}

} // namespace e1decode
