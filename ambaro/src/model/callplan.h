#pragma once

#include "runtime/random.h"

#include <string>
#include <vector>

namespace ambaro {

// A call as the model makes it. Texts are UTF-8.
struct CallSpec
{
    bool incoming = true; // seized from the network
    std::string callerId = "1140041234";
    std::string e1Number = "2000";
    int result = 1;               // the B signal, 1 to 7
    bool answered = true;         // for the free results 1, 5 and 6
    double ringSeconds = 3;       // ringing, or the busy tone before the caller clears
    double holdSeconds = 10;      // conversation
    bool calledHangsUp = false;   // else the caller does
    bool calledComesBack = false; // after hanging up, within a few seconds
};

// The B signals that mean a free line.
bool isFreeResult(int result);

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

// The steps of a call, in time order. Signal durations are drawn from random.
std::vector<CallStep> planCall(const CallSpec &call, Random &random);

// Logger statuses beyond the B signals.
namespace status {
inline constexpr int CalledHungUp = 20;
inline constexpr int CalledCameBack = 21;
inline constexpr int LineReady = 22;
inline constexpr int LineOff = 23;
} // namespace status

// ABCD nibbles of the line signals; bits cd are always 01.
namespace abcd {
inline constexpr int Idle = 0b1001;   // ab 10: idle, clear-forward, release guard
inline constexpr int Seized = 0b0001; // ab 00 forward: seizure
inline constexpr int Acknowledged =
    0b1101;                             // ab 11 backward: seizure acknowledged, clear-back, blocked
inline constexpr int Answered = 0b0101; // ab 01 backward: answer
} // namespace abcd

} // namespace ambaro
