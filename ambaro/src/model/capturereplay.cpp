// SPDX-License-Identifier: Apache-2.0
#include "model/capturereplay.h"

#include "ambaro/dispids.h"
#include "encoding/utf8.h"
#include "model/alarms.h"
#include "model/callplan.h"

namespace ambaro {

namespace {
// Board alarms concern the whole trunk: one receiver id for both directions.
constexpr int kE1Id = 0;
} // namespace

CaptureReplay::CaptureReplay(int board, CaptureSource source, Boards &boards)
    : board_(board), boards_(boards), decoding_(board, std::move(source), boards)
{
}

CaptureReplay::~CaptureReplay() = default;

int CaptureReplay::portOf(int channel, e1::Side side) const
{
    // The first span hears the network's direction.
    const int index = channelIndex(channel);
    return side == e1::Side::Network ? boards_.firstPort(index) : boards_.secondPort(index);
}

bool CaptureReplay::open(double now, std::string &problem)
{
    if (!decoding_.open(now, problem))
        return false;
    worker_ = std::make_unique<CaptureWorker>(decoding_);
    return true;
}

void CaptureReplay::step(double now)
{
    if (!worker_ || ended_)
        return;
    raise(worker_->take());
    if (!ended_)
        worker_->decodeUntil(now);
}

void CaptureReplay::settle()
{
    if (!worker_ || ended_)
        return;
    worker_->finish();
    raise(worker_->take());
}

void CaptureReplay::raise(const ReplayBatch &batch)
{
    for (const auto &item : batch.items)
        std::visit([this](const auto &each) { raise(each); }, item);
    for (int channel = 1; channel <= kChannelsPerBoard; ++channel) {
        const auto &sound = batch.sound[static_cast<std::size_t>(channel)];
        if (!sound.empty())
            boards_.feedSound(channelIndex(channel), sound);
    }
    if (batch.starved) {
        starved_ = *batch.starved;
        updateSignal();
    }
}

void CaptureReplay::raise(const ReplayBatch::CaptureEnd & /*end*/)
{
    ended_ = true;
    updateSignal();
}

void CaptureReplay::updateSignal()
{
    const bool lost = starved_ || ended_ || sideLost_[0] || sideLost_[1];
    if (lost == signalLost_)
        return;
    signalLost_ = lost;
    boards_.setSignalLost(board_, lost);
    boards_.raiseAlarm(board_ + 1, kE1Id, e1::alarm::LossOfSignal, lost ? 1 : 0);
}

void CaptureReplay::raise(const e1::Event &event)
{
    const bool onChannel = event.channel >= 1 && event.channel <= kChannelsPerBoard;
    switch (event.kind) {
    case e1::EventKind::LineSignal:
        if (onChannel)
            boards_.raiseSignal(dispid::OnR2Received,
                                {i16(portOf(event.channel, event.side)), i16(event.value)});
        break;
    case e1::EventKind::Digit:
        if (onChannel)
            boards_.raiseSignal(dispid::OnDigitDetected,
                                {i16(portOf(event.channel, event.side)), i16(event.value)});
        break;
    case e1::EventKind::CallerId:
        if (onChannel)
            boards_.raiseSignal(dispid::OnCallerID, {i16(portOf(event.channel, e1::Side::Network)),
                                                     utf8::toUtf16(event.text)});
        break;
    case e1::EventKind::LoggerStatus:
        if (!onChannel)
            break;
        if (event.value == e1::status::Answer)
            answered_[static_cast<std::size_t>(event.channel)] = true;
        if (event.value == e1::status::AnsweredCallEnded)
            answered_[static_cast<std::size_t>(event.channel)] = false;
        boards_.raiseLoggerEvent(portOf(event.channel, e1::Side::Network), event.value);
        break;
    case e1::EventKind::Alarm:
        if (event.value == e1::alarm::LossOfSignal) {
            sideLost_[static_cast<std::size_t>(e1::sideIndex(event.side))] = event.on;
            updateSignal();
        } else {
            boards_.raiseAlarm(board_ + 1, kE1Id, event.value, event.on ? 1 : 0);
        }
        break;
    case e1::EventKind::Error:
        boards_.raiseSignal(dispid::OnErrorDetected, {i16(board_ + 1), i16(event.value)});
        break;
    }
}

void CaptureReplay::raise(const ReplayBatch::CallItem &item)
{
    const calls::CallRecord &call = item.call;
    switch (item.change) {
    // The numbers are known once the register phase is over; until then
    // the call is known by its direction alone.
    case ReplayBatch::CallChange::Started:
    case ReplayBatch::CallChange::RegisterEnded:
        boards_.setCall(channelIndex(call.channel), call);
        break;
    case ReplayBatch::CallChange::Ended: {
        auto &answered = answered_[static_cast<std::size_t>(call.channel)];
        // A call still open when the capture ends goes with the signal.
        if (!call.end && answered)
            boards_.raiseLoggerEvent(portOf(call.channel, e1::Side::Network),
                                     e1::status::AnsweredCallEnded);
        answered = false;
        break;
    }
    }
}

} // namespace ambaro
