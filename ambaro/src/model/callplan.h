// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/decoder/events.h"
#include "e1/signalling/r2variant.h"
#include "e1/writer/captureplan.h"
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
    // What the B signal tells; the variant sends the signal of that meaning,
    // or of the nearest one it has (bSignalFor).
    e1::GroupB result = e1::GroupB::FreeCharged;
    bool answered = true;         // for a free line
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

// The call as e1's capture writer plays it on a trunk of the variant: its
// direction, numbers, register order, category, B signal, answer and
// clearing. The channel, the seizure's time and the voices are the trunk
// writer's to give.
e1::CallPlan capturePlanOf(const CallSpec &call, const e1::R2Variant &variant);

// The steps of a call in the variant, in time order: its line codes, its
// register (the capture writer's cycles) and the logger status of the B
// signal's meaning. Signal durations are drawn from random.
std::vector<CallStep> planCall(const CallSpec &call, const e1::R2Variant &variant, Random &random);

} // namespace ambaro
