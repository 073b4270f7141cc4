// SPDX-License-Identifier: Apache-2.0
#include "model/calls.h"

#include "ambaro/dispids.h"
#include "encoding/utf8.h"

namespace ambaro {

Calls::Calls(Boards &boards, Timeline &timeline, const e1::R2Variant &variant)
    : boards_(boards), timeline_(timeline), variant_(variant),
      lines_(static_cast<std::size_t>(boards.channels()))
{
}

bool Calls::busy(int channel) const
{
    const Line &line = lines_[static_cast<std::size_t>(channel)];
    return line.serial != 0 || !line.waiting.empty();
}

void Calls::place(int channel, CallSpec call, std::uint64_t seed)
{
    Line &line = lines_[static_cast<std::size_t>(channel)];
    if (line.serial != 0)
        line.waiting.emplace_back(std::move(call), seed);
    else
        start(channel, std::move(call), seed);
}

void Calls::start(int channel, CallSpec call, std::uint64_t seed)
{
    Line &line = lines_[static_cast<std::size_t>(channel)];
    line.serial = ++serials_;
    line.call = std::move(call);
    line.seed = seed;
    line.lineReady = false;
    calls::CallRecord record;
    record.direction = line.call.incoming ? calls::Direction::Incoming : calls::Direction::Outgoing;
    record.callingNumber = line.call.callingNumber;
    record.dialledNumber = line.call.dialledNumber;
    boards_.setCall(channel, std::move(record));
    if (startWatcher_)
        startWatcher_(channel, line.call, seed);
    Random random(seed);
    const double now = timeline_.now();
    const std::uint64_t serial = line.serial;
    for (const CallStep &step : planCall(line.call, variant_, random)) {
        timeline_.schedule(now + step.at, [this, channel, serial, step] {
            // A call that has ended early (loss of signal) plays no further.
            if (lines_[static_cast<std::size_t>(channel)].serial == serial)
                apply(channel, step);
        });
    }
}

int Calls::portOf(int channel, CallStep::Side side) const
{
    // The first span hears the network's direction: a call seized from the
    // network sends its forward signals there.
    const bool firstSpan = (side == CallStep::Side::Forward) ==
                           lines_[static_cast<std::size_t>(channel)].call.incoming;
    return firstSpan ? boards_.firstPort(channel) : boards_.secondPort(channel);
}

void Calls::apply(int channel, const CallStep &step)
{
    Line &line = lines_[static_cast<std::size_t>(channel)];
    switch (step.kind) {
    case CallStep::Kind::Line:
        boards_.raiseSignal(dispid::OnR2Received,
                            {i16(portOf(channel, step.side)), i16(step.value)});
        break;
    case CallStep::Kind::Digit:
        boards_.raiseSignal(dispid::OnDigitDetected,
                            {i16(portOf(channel, step.side)), i16(step.value)});
        break;
    case CallStep::Kind::CallerId:
        boards_.raiseSignal(dispid::OnCallerID, {i16(boards_.firstPort(channel)),
                                                 utf8::toUtf16(line.call.callingNumber)});
        break;
    case CallStep::Kind::Status:
        if (step.value == e1::status::Answer)
            line.lineReady = true;
        if (step.value == e1::status::AnsweredCallEnded)
            line.lineReady = false;
        boards_.raiseLoggerEvent(boards_.firstPort(channel), step.value);
        break;
    case CallStep::Kind::Sound:
        boards_.setSound(channel, static_cast<SoundPhase>(step.value), line.seed);
        break;
    case CallStep::Kind::End:
        release(channel);
        break;
    }
}

void Calls::release(int channel)
{
    Line &line = lines_[static_cast<std::size_t>(channel)];
    line.serial = 0;
    if (line.waiting.empty())
        return;
    auto [call, seed] = std::move(line.waiting.front());
    line.waiting.pop_front();
    start(channel, std::move(call), seed);
}

void Calls::dropBoard(int board)
{
    for (int channel = board * kChannelsPerBoard; channel < (board + 1) * kChannelsPerBoard;
         ++channel) {
        Line &line = lines_[static_cast<std::size_t>(channel)];
        if (line.serial == 0)
            continue;
        if (line.lineReady)
            boards_.raiseLoggerEvent(boards_.firstPort(channel), e1::status::AnsweredCallEnded);
        boards_.setSound(channel, SoundPhase::Idle, line.seed);
        line.lineReady = false;
        line.waiting.clear();
        line.serial = 0;
    }
}

} // namespace ambaro
