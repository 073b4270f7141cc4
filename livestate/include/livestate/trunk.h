// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "livestate/channel.h"
#include "livestate/errorseconds.h"
#include "livestate/spanalarms.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace livestate {

inline constexpr int kChannels = 30;
inline constexpr int kSpans = 2;

// One span of a trunk (a direction: span 1 carries the network's, span 2
// the PBX's): its alarms now, its errors of the last minute, its G.826
// seconds.
struct Span
{
    explicit Span(int trunk, int number) : seconds(trunk, number) {}

    AlarmSet alarms;
    // Since when each alarm it is in began.
    std::array<calls::Time, kAlarmKinds.size()> alarmSince{};
    // CRC-4 errored blocks and slips in each of the last 60 seconds.
    std::array<std::int64_t, 60> crcBySecond{};
    std::array<std::int64_t, 60> slipsBySecond{};
    std::int64_t crcLastMinute = 0;
    std::int64_t slipsLastMinute = 0;
    ErrorSeconds seconds;
    std::uint64_t version = 0;
};

// What a trunk tells those who keep its alarms.
struct TrunkReports
{
    // An alarm interval began (no end yet) or ended.
    std::function<void(const AlarmInterval &interval)> alarm;
    // A quarter of an hour's error counts of a span are final.
    std::function<void(const ErrorCounts &counts)> quarter;
};

// One trunk (a board, or a capture) right now: its 30 channels and its two
// spans, made from the events its board or decoder reports, at the times
// they give (the system's clock for a board, the capture's for a decoder).
// Not thread-safe: one thread feeds it and reads it.
class Trunk final
{
public:
    Trunk(int number, std::string name, TrunkReports reports = {});

    int number() const { return number_; }
    const std::string &name() const { return name_; }

    // side: 0 the network's direction, 1 the PBX's; channel 1–30. What
    // names no channel or span is ignored.
    void lineSignal(calls::Time at, int side, int channel, int abcd);
    void digit(calls::Time at, int side, int channel, char digit);
    void callerId(calls::Time at, int side, int channel, const std::string &number);
    // A logger status (B signals 1–7, clear-back 20, re-answer 21, answer
    // 22, end 23).
    void loggerStatus(calls::Time at, int channel, int status);
    // The call's direction and numbers, as the register ended or the line
    // was ready.
    void callIdentified(calls::Time at, int channel, calls::Direction direction,
                        const std::string &callingNumber, const std::string &dialledNumber);
    // An alarm code (the board library's) went on or off on span 1 or 2; a
    // slip counts once, whatever `on`. A loss of signal ends the trunk's
    // calls, as a board does.
    void alarm(calls::Time at, int span, int code, bool on);
    void crcErrors(calls::Time at, int span, std::int64_t count);
    // The seconds before `now` are over: their errors are judged and the
    // last minute moves on.
    void tick(calls::Time now);
    // The program stops hearing the trunk: the seconds in doubt are judged
    // and the last quarter reported as far as it was heard. Alarm intervals
    // stay open: nobody knows when they end.
    void finish(calls::Time now);

    const Channel &channel(int number) const { return channels_[number - 1]; }
    const Span &span(int number) const { return spans_[number - 1]; }
    // The alarm intervals of this run, newest last, at most kMostIntervals.
    const std::deque<AlarmInterval> &intervals() const { return intervals_; }
    static constexpr std::size_t kMostIntervals = 100;
    // Calls ended since the trunk was first heard, and of those answered.
    std::int64_t callsEnded() const { return callsEnded_; }
    std::int64_t callsAnswered() const { return callsAnswered_; }
    // The newest change's number: a reader shows what changed since it
    // last looked.
    std::uint64_t version() const { return version_; }
    calls::Time lastHeard() const { return lastHeard_; }

private:
    Channel *channelNumbered(int number);
    Span *spanNumbered(int number);
    void record(Channel &channel, ChannelEvent event);
    void moveTo(Channel &channel, ChannelState state, calls::Time at);
    void callBegins(Channel &channel, calls::Time at, int seizingSide);
    void callEnds(Channel &channel, calls::Time at);
    void touch(Channel &channel);
    void touch(Span &span);
    void signallingChanged(calls::Time at);
    void closeSecond(calls::Time start);

    int number_;
    std::string name_;
    TrunkReports reports_;
    std::array<Channel, kChannels> channels_;
    std::array<Span, kSpans> spans_;
    std::deque<AlarmInterval> intervals_;
    // Each span's CRC errors and slips heard in the second not yet over.
    std::array<std::int64_t, kSpans> crcNow_{};
    std::array<std::int64_t, kSpans> slipsNow_{};
    std::array<bool, kSpans> defectNow_{};
    // The start of the second not yet over; none before the first tick.
    std::optional<calls::Time> second_;
    std::int64_t callsEnded_ = 0;
    std::int64_t callsAnswered_ = 0;
    std::uint64_t version_ = 0;
    calls::Time lastHeard_ = 0;
};

} // namespace livestate
