// SPDX-License-Identifier: Apache-2.0
#include "callsinprogress.h"

#include "format/signalling.h"

namespace {

// The called party's line signals; B-1 to B-7 are signalling.h's.
constexpr int kClearBack = 20;
constexpr int kReAnswer = 21;

int sideOf(std::int32_t port)
{
    return isFirstSpan(port) ? 0 : 1;
}

} // namespace

CallsInProgress::Channel *CallsInProgress::channelOf(std::int32_t port)
{
    if (port < 1)
        return nullptr;
    const std::int32_t board = (port - 1) / kPortsPerBoard;
    const std::int32_t position = (port - 1) % kPortsPerBoard;
    return &channels_[board * kPortsPerBoard + position % kFirstSpanPorts + 1];
}

calls::CallRecord &CallsInProgress::callOn(std::int32_t port, Channel &channel, TimePoint at)
{
    if (!channel.call) {
        calls::CallRecord &call = channel.call.emplace();
        const std::int32_t position = (port - 1) % kPortsPerBoard;
        call.board = (port - 1) / kPortsPerBoard + 1;
        call.channel = position % kFirstSpanPorts + 1;
        call.port = (call.board - 1) * kPortsPerBoard + call.channel;
        // Until line ready tells, the side that began the call seized it.
        call.direction =
            isFirstSpan(port) ? calls::Direction::Incoming : calls::Direction::Outgoing;
        call.seizure = timeOf(at);
        // Its B signal is the logger status the board raised, which is the
        // signal's meaning numbered as Brazil's, whatever the board's variant.
        call.variant = calls::kBrazilVariant;
        channel.clearBack.reset();
    }
    return *channel.call;
}

void CallsInProgress::end(Channel &channel, TimePoint at)
{
    calls::CallRecord call = std::move(*channel.call);
    channel.call.reset();
    call.end = timeOf(at);
    if (call.answer) {
        call.clear = channel.clearBack.value_or(*call.end);
        call.clearedBy = channel.clearBack ? calls::Party::Called : calls::Party::Caller;
    }
    ended_(call);
}

void CallsInProgress::lineSignal(std::int32_t port, int abcd, TimePoint at)
{
    Channel *channel = channelOf(port);
    if (!channel)
        return;
    const int ab = (abcd >> 2) & 0b11;
    channel->ab[sideOf(port)] = ab;
    if (!channel->call && ab == kSeized)
        callOn(port, *channel, at);
    else if (channel->call && channel->ab[0] == kIdle && channel->ab[1] == kIdle)
        end(*channel, at);
    else if (channel->call && ab == kAnswered && !channel->call->answer)
        channel->call->answer = timeOf(at);
}

void CallsInProgress::digit(std::int32_t port, TimePoint at)
{
    if (Channel *channel = channelOf(port))
        callOn(port, *channel, at);
}

void CallsInProgress::callingNumber(std::int32_t port, const std::string &number, TimePoint at)
{
    if (Channel *channel = channelOf(port))
        callOn(port, *channel, at).callingNumber = number;
}

bool CallsInProgress::isBSignal(int status)
{
    return status >= kFirstBSignal && status <= kLastBSignal;
}

void CallsInProgress::loggerStatus(std::int32_t port, int status, TimePoint at)
{
    Channel *channel = channelOf(port);
    if (!channel)
        return;
    if (isBSignal(status))
        callOn(port, *channel, at).bSignal = status;
    else if (status == kClearBack && channel->call)
        channel->clearBack = timeOf(at);
    else if (status == kReAnswer && channel->call)
        channel->clearBack.reset();
}

void CallsInProgress::numbersKnown(std::int32_t port, const std::string &callingNumber,
                                   const std::string &dialledNumber, TimePoint at)
{
    Channel *channel = channelOf(port);
    if (!channel)
        return;
    calls::CallRecord &call = callOn(port, *channel, at);
    call.callingNumber = callingNumber;
    call.dialledNumber = dialledNumber;
}

void CallsInProgress::lineReady(std::int32_t port, bool incoming, const std::string &callingNumber,
                                const std::string &dialledNumber, TimePoint at)
{
    Channel *channel = channelOf(port);
    if (!channel)
        return;
    numbersKnown(port, callingNumber, dialledNumber, at);
    calls::CallRecord &call = *channel->call;
    call.direction = incoming ? calls::Direction::Incoming : calls::Direction::Outgoing;
    if (!call.answer)
        call.answer = timeOf(at);
}

void CallsInProgress::recording(std::int32_t port, const std::string &file)
{
    if (Channel *channel = channelOf(port); channel && channel->call)
        channel->call->recording = file;
}

void CallsInProgress::stopListening(std::int32_t port, TimePoint at)
{
    if (Channel *channel = channelOf(port); channel && channel->call)
        end(*channel, at);
}

void CallsInProgress::stopListeningAll(TimePoint at)
{
    for (auto &[port, channel] : channels_) {
        if (channel.call)
            end(channel, at);
    }
}

void CallsInProgress::lineOff(std::int32_t port, TimePoint at)
{
    Channel *channel = channelOf(port);
    if (!channel)
        return;
    callOn(port, *channel, at);
    end(*channel, at);
}
