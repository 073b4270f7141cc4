// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/decoder/events.h"
#include "e1/signalling/r2variants.h"
#include "runtime/random.h"

#include <string>
#include <vector>

namespace ambaro {

// A call as the model makes it. Texts are UTF-8.
struct CallSpec
{
    bool incoming = true; // seized from the network
    std::string callingNumber = "1140041234";
    std::string dialledNumber = "2000";
    int bSignal = 1;              // 1 to 7
    bool answered = true;         // for the free results 1, 5 and 6
    double ringSeconds = 3;       // ringing, or the busy tone before the caller clears
    double holdSeconds = 10;      // conversation
    bool calledHangsUp = false;   // else the caller does
    bool calledComesBack = false; // after hanging up, within a few seconds
};

// One thing that happens on the channel during a call, at seconds from the
// seizure. Forward is the direction of the party that seized the line.
struct CallStep
{
    enum class Kind {
        Line,     // R2 line signal: value is the ABCD nibble
        Digit,    // MF register signal: value is its character
        CallerId, // the calling number is known
        Status,   // logger status: value
        Sound,    // the channel's sound changes: value is a SoundPhase
        End,      // the channel is free again
    };
    enum class Side { Forward, Backward };

    double at;
    Kind kind;
    Side side = Side::Forward;
    int value = 0;
};

// The digits of a number as the registers send them: anything else dropped.
std::string digitsOf(const std::string &text);

// Whether a B signal means a free called line, which rings.
bool isFreeLine(int bSignal);

// The steps of a call, in time order. Signal durations are drawn from random.
std::vector<CallStep> planCall(const CallSpec &call, Random &random);

// The R2 variant the simulated boards speak.
inline constexpr const e1::R2Variant &kVariant = e1::kBrazil;

// ABCD nibbles of the line signals, from the variant's line table.
namespace abcd {
inline constexpr int Idle = kVariant.lineCodes.idle; // also clear-forward, release guard
inline constexpr int Seized = kVariant.lineCodes.seizure;
// Seizure acknowledged, clear-back and blocked.
inline constexpr int Acknowledged = kVariant.lineCodes.seizureAcknowledged;
inline constexpr int Answered = kVariant.lineCodes.answer;
} // namespace abcd

} // namespace ambaro
