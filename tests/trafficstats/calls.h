// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"
#include "callrecord/utctime.h"

#include <optional>
#include <stdexcept>
#include <string>

// Calls for the figures' tables, written as a person counts them: UTC
// times, and seconds after the seizure.
namespace testcalls {

inline calls::Time utc(const std::string &text)
{
    const auto time = calls::parseUtc(text);
    if (!time)
        throw std::invalid_argument("not a UTC time: " + text);
    return *time;
}

// Seized at `seizure`, back to idle `held` seconds later, with the B signal
// given; answered `answerAfter` seconds after the seizure and talking for
// `talk` seconds when answerAfter is given.
inline calls::CallRecord call(const std::string &seizure, double held,
                              std::optional<int> bSignal = std::nullopt,
                              std::optional<double> answerAfter = std::nullopt, double talk = 0,
                              std::optional<int> category = 1)
{
    calls::CallRecord record;
    record.board = 1;
    record.port = 1;
    record.channel = 1;
    record.seizure = utc(seizure);
    record.bSignal = bSignal;
    record.category = category;
    record.end = record.seizure + calls::fromSeconds(held);
    if (answerAfter) {
        record.answer = record.seizure + calls::fromSeconds(*answerAfter);
        record.clear = *record.answer + calls::fromSeconds(talk);
    }
    return record;
}

} // namespace testcalls
