// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/time.h"

#include <optional>
#include <string>

namespace calls {

// Incoming calls are seized from the network side, outgoing ones by the PBX.
enum class Direction { Incoming, Outgoing };

// "incoming" or "outgoing": in recordings' names, CSV and the store.
constexpr const char *directionName(Direction direction)
{
    return direction == Direction::Incoming ? "incoming" : "outgoing";
}

enum class Party { Caller, Called };

// The R2 variant of the window's calls, whose B signals are logger statuses
// (numbered as Brazil's, whatever the board's variant), of e1decode's by
// default, and of every call stored before calls named theirs: Brazil's
// (e1's kBrazil).
inline constexpr const char *kBrazilVariant = "br";

// One call on an E1 channel, from its seizure to its end: what the capture
// decoder makes of a trunk and what the window makes of a port's events,
// and what the call store keeps.
struct CallRecord
{
    // The board (from 1) and the port of the first span that heard it; 0
    // for a call decoded from a capture outside the boards.
    int board = 0;
    int port = 0;
    int channel = 0; // 1–30
    Direction direction = Direction::Incoming;
    // The seizure, else the call's first event.
    Time seizure = 0;
    std::optional<Time> answer; // the first answer
    std::optional<Time> clear;  // the clear that ended the conversation
    std::optional<Party> clearedBy;
    std::optional<Time> end; // back to idle; none while the call is open
    std::string callingNumber;
    bool callingNumberRestricted = false; // I-12: the caller withheld it
    std::string dialledNumber;
    std::optional<int> category; // group II signal
    std::optional<int> bSignal;  // group B signal, or 4 after A-4 (congestion)
    // The name of the R2 variant the category and the B signal are numbered
    // in (e1's variantNamed): a decoded trunk's own, Brazil's for the
    // window's logger statuses.
    std::string variant = kBrazilVariant;
    // Short clear-backs the network sent to count the call's charge, read
    // as pulses rather than as the called party hanging up.
    int meteringPulses = 0;
    // The recording's file, empty when the call was not recorded.
    std::string recording;

    bool answered() const { return answer.has_value(); }
    // How long the parties talked: from the answer to the clear that ended
    // the conversation (the called party's clear-back when it hung up
    // first); 0 for a call never answered.
    Time talkTime() const { return answer && clear && *clear > *answer ? *clear - *answer : 0; }
};

} // namespace calls
