// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"
#include "format/clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

// The calls the window is watching, one per channel of a board, each from
// its first event to its end, when it is handed on whole. A channel is
// heard on two ports: the first span's (the network's direction) and the
// second span's (the PBX's), 30 apart; a call is known by its first-span
// port. Texts are UTF-8.
class CallsInProgress final
{
public:
    using Ended = std::function<void(const calls::CallRecord &)>;

    explicit CallsInProgress(Ended ended) : ended_(std::move(ended)) {}

    // OnR2Received: a seizure begins a call; the called side's answer
    // signal answers it (even on a port whose logger was armed too late to
    // hear its line ready); both directions back at idle end one that was
    // never answered.
    void lineSignal(std::int32_t port, int abcd, TimePoint at);
    // OnDigitDetected: the register exchange of a call.
    void digit(std::int32_t port, TimePoint at);
    // OnCallerID.
    void callingNumber(std::int32_t port, const std::string &number, TimePoint at);
    // OnLoggerEvent with a B signal, clear-back (20) or re-answer (21).
    void loggerStatus(std::int32_t port, int status, TimePoint at);
    // Whether a logger status is a B signal: the register phase is over and
    // the call's numbers are known, answered or not.
    static bool isBSignal(int status);
    // The call's numbers, as the window read them at its B signal or its
    // line ready.
    void numbersKnown(std::int32_t port, const std::string &callingNumber,
                      const std::string &dialledNumber, TimePoint at);
    // Line ready: the call is answered; what the window read of it.
    void lineReady(std::int32_t port, bool incoming, const std::string &callingNumber,
                   const std::string &dialledNumber, TimePoint at);
    // The call's recording, relative to the window's data folder.
    void recording(std::int32_t port, const std::string &file);
    // Line off: the answered call has ended.
    void lineOff(std::int32_t port, TimePoint at);
    // The port's logger is gone: the call on its channel, if any, ends here,
    // for nothing more of it will be heard.
    void stopListening(std::int32_t port, TimePoint at);
    // The boards have stopped: every call ends here.
    void stopListeningAll(TimePoint at);

private:
    struct Channel
    {
        std::optional<calls::CallRecord> call;
        std::optional<calls::Time> clearBack;
        // The A and B bits each direction sent last.
        int ab[2] = {kIdle, kIdle};
    };
    // Line signals carry R2 in their A and B bits; C and D are fixed.
    static constexpr int kIdle = 0b10;
    static constexpr int kSeized = 0b00;
    // Sent by the called side only.
    static constexpr int kAnswered = 0b01;

    // The channel of a port, or none for a port no board has.
    Channel *channelOf(std::int32_t port);
    // The channel's call, begun now when it has none.
    calls::CallRecord &callOn(std::int32_t port, Channel &channel, TimePoint at);
    void end(Channel &channel, TimePoint at);

    Ended ended_;
    // By first-span port.
    std::map<std::int32_t, Channel> channels_;
};
