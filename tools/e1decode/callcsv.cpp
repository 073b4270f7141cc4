// SPDX-License-Identifier: Apache-2.0
#include "callcsv.h"

#include "callstore/csvrows.h"

namespace e1decode {

namespace {

const calls::CsvColumns &columns()
{
    static const calls::CsvColumns listed{"start",    "end",      "channel",        "direction",
                                          "category", "ani",      "dnis",           "result",
                                          "answered", "duration", "metering_pulses"};
    return listed;
}

} // namespace

const std::string kCallCsvHeader = columns().header();

std::string callCsvLine(const calls::CallRecord &call)
{
    calls::StoredCall stored;
    stored.call = call;
    return columns().line(stored);
}

void CallCsv::callEnded(const calls::CallRecord &call)
{
    out_.line(callCsvLine(call));
}

} // namespace e1decode
