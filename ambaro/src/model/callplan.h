#pragma once

#include "e1/decoder/events.h"
#include "e1/signalling/linecodes.h"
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

// Logger statuses beyond the B signals, as the capture decoder reports them.
namespace status {
inline constexpr int CalledHungUp = e1::status::ClearBack;
inline constexpr int CalledCameBack = e1::status::ReAnswer;
inline constexpr int LineReady = e1::status::Answer;
inline constexpr int LineOff = e1::status::AnsweredCallEnded;
} // namespace status

// ABCD nibbles of the line signals, from the one R2 line table.
namespace abcd {
inline constexpr int Idle = e1::kBrazilianLineCodes.idle; // also clear-forward, release guard
inline constexpr int Seized = e1::kBrazilianLineCodes.seizure;
// Seizure acknowledged, clear-back and blocked.
inline constexpr int Acknowledged = e1::kBrazilianLineCodes.seizureAcknowledged;
inline constexpr int Answered = e1::kBrazilianLineCodes.answer;
} // namespace abcd

} // namespace ambaro
