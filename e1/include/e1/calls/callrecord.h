#pragma once

#include "e1/types.h"

#include <cstdint>
#include <optional>
#include <string>

namespace e1 {

enum class Party { Caller, Called };

struct CallRecord
{
    // Counts the calls of one decoder from 1.
    std::uint64_t id = 0;
    int channel = 0;
    CallDirection direction = CallDirection::Incoming;
    CaptureTime start = 0;             // seizure
    std::optional<CaptureTime> end;    // return to idle; none while the call is open
    std::optional<CaptureTime> answer; // first answer
    std::optional<CaptureTime> clear;  // the clear that ended the conversation
    std::optional<Party> clearedBy;
    std::optional<int> category; // group II signal
    std::optional<int> result;   // B signal (or A-4: congestion)
    std::string ani;             // calling number digits as seen
    bool aniRestricted = false;  // I-12
    std::string dnis;            // dialled digits as seen
};

} // namespace e1
