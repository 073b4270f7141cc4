// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace livestate {

// A channel's state, as its line signals, register and logger statuses
// tell it.
enum class ChannelState {
    Free,     // both directions idle
    Seized,   // a side seized it; nothing more heard yet
    Dialling, // the register exchange: digits so far
    Ringing,  // the B signal came: the called line is told
    Talking,  // answered, in conversation
    Clearing, // a side cleared (or the called party hung up); not idle yet
    Blocked,  // one side blocks it while the other is idle
};

// "free", "seized", …: in JSON and metrics' labels.
std::string_view stateName(ChannelState state);
std::optional<ChannelState> stateNamed(std::string_view name);

// A call holds the channel: neither free nor blocked.
constexpr bool inCall(ChannelState state)
{
    return state != ChannelState::Free && state != ChannelState::Blocked;
}

// What was heard of a channel, in the vocabulary of the board library's
// events (the decoder's too).
struct ChannelEvent
{
    enum class Kind { LineSignal, Digit, CallerId, LoggerStatus };
    calls::Time time = 0;
    Kind kind = Kind::LineSignal;
    // 0: the network's direction (network → PBX), 1: the PBX's.
    int side = 0;
    // The ABCD bits, the digit's character, the logger status.
    int value = 0;
    // The caller id's number.
    std::string text;
};

// One channel of a trunk and its call so far.
struct Channel
{
    ChannelState state = ChannelState::Free;
    // Of the call in progress, or of the last one until another begins.
    std::optional<calls::Direction> direction;
    // The forward register's digits heard so far.
    std::string digits;
    std::string callingNumber;
    std::string dialledNumber;
    std::optional<int> bSignal;
    // Since when the channel is in its state; when its call was answered.
    calls::Time since = 0;
    std::optional<calls::Time> answered;
    // A span of the channel's trunk is in an alarm that takes the line
    // signals away: the state is the last one heard.
    bool signallingLost = false;
    // The call's events so far (the last call's, while free), oldest first.
    std::deque<ChannelEvent> events;
    // The A and B bits each direction sent last.
    int ab[2] = {0b10, 0b10};
    // Raised at every change, for those who show or send it.
    std::uint64_t version = 0;

    // The events a channel keeps of one call, at most: a call that goes on
    // longer keeps its first and newest ones.
    static constexpr std::size_t kMostEvents = 200;
};

} // namespace livestate
