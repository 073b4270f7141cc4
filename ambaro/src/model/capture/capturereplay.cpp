// SPDX-License-Identifier: Apache-2.0
#include "model/capture/capturereplay.h"

#include "ambaro/dispids.h"
#include "encoding/utf8.h"
#include "model/alarms.h"
#include "model/callplan.h"

#include <iterator>
#include <utility>

namespace ambaro {

namespace {
// A loss of signal is the board's, whichever direction lost it: receiver id
// 0. The other alarms name the direction that carried them as their
// receiver id: 0 the network's, 1 the PBX's.
constexpr int kE1Id = 0;
} // namespace

// The allowed lead is real time scaled to the capture: at speed 4, 0.25 real seconds become one
// second of capture, kept as 1,000,000 microseconds.
CaptureReplay::CaptureReplay(int board, CaptureSource source, Boards &boards, double speed)
    : board_(board), boards_(boards), mostAhead_(calls::fromSeconds(kMostAheadSeconds * speed)),
      decoding_(std::move(source))
{
}

CaptureReplay::~CaptureReplay() = default;

int CaptureReplay::portOf(int channel, e1::Side side) const
{
    // The first span hears the network's direction.
    const int index = channelIndex(channel);
    // channelIndex() counts channels across boards from 0, so with 30 channels a board, channel 1
    // of board 2 has index 60.
    return side == e1::Side::Network ? boards_.firstPort(index) : boards_.secondPort(index);
}

bool CaptureReplay::open(double now, std::string &problem)
{
    if (!decoding_.open(now, problem))
        return false;
    // The worker's thread uses the decoding from here on, so it starts only once open() is done
    // with it. After a failure worker_ stays null, and step() and settle() do nothing.
    worker_ = std::make_unique<CaptureWorker>(decoding_);
    return true;
}

void CaptureReplay::step(double now)
{
    if (!worker_ || ended_)
        return;
    // Taking comes first, so a step raises what earlier steps asked for and never waits for its
    // own request; it also lets a full worker go on.
    take(worker_->take());
    if (!ended_)
        worker_->decodeUntil(now);
}

void CaptureReplay::settle()
{
    if (!worker_ || ended_)
        return;
    // finish() is false while the worker stands at its limit of passes, and only a take lets it
    // continue. The take after the loop collects what was decoded since.
    while (!worker_->finish())
        take(worker_->take());
    take(worker_->take());
}

bool CaptureReplay::waiting() const
{
    if (pending_.empty())
        return false;
    // Only e1 events are held for their time. A call change or the capture's end goes at once when
    // it is at the front, but still waits behind a held event.
    const auto *event = std::get_if<e1::Event>(&pending_.front());
    return event && boards_.consumerBehind(board_, event->time, mostAhead_);
}

void CaptureReplay::take(ReplayBatch batch)
{
    // The sound is held for the recordings from the start; the events wait
    // their turn.
    for (int channel = 1; channel <= kChannelsPerBoard; ++channel) {
        for (const ReplayBatch::Sound &run : batch.sound[static_cast<std::size_t>(channel)])
            boards_.feedSound(channelIndex(channel), run.call, run.samples);
    }
    pending_.insert(pending_.end(), std::make_move_iterator(batch.items.begin()),
                    std::make_move_iterator(batch.items.end()));
    if (batch.reached)
        reached_ = batch.reached;
    if (batch.starved)
        starvedWhenRaised_ = batch.starved;
    raisePending();
}

void CaptureReplay::raisePending()
{
    std::optional<calls::Time> raisedUntil;
    // Only the front is tested, so one held event keeps everything behind it and the decoded order
    // is preserved.
    while (!pending_.empty() && !waiting()) {
        const ReplayBatch::Item item = std::move(pending_.front());
        pending_.pop_front();
        if (const auto *event = std::get_if<e1::Event>(&item))
            raisedUntil = event->time;
        std::visit([this](const auto &each) { raise(each); }, item);
    }
    // The decoded time counts as heard only when nothing waits. With decoding at 10 s, an event
    // held at 9.5 s and the last one raised at 9.2 s, the board is heard until 9.2 s; once the
    // queue empties, until 10 s. The starved state waits too, so that it does not overtake events
    // decoded before it.
    if (pending_.empty()) {
        raisedUntil = reached_;
        if (starvedWhenRaised_) {
            starved_ = *std::exchange(starvedWhenRaised_, std::nullopt);
            updateSignal();
        }
    }
    if (raisedUntil)
        boards_.heardUntil(board_, *raisedUntil);
}

void CaptureReplay::raise(const ReplayBatch::CaptureEnd & /*end*/)
{
    // Set before updateSignal(), which counts it as a loss; from now on step() and settle() return
    // at once.
    ended_ = true;
    updateSignal();
}

void CaptureReplay::updateSignal()
{
    // Several causes share one signal: with both directions lost, the return of one raises
    // nothing, and the alarm clears only when no cause is left.
    const bool lost = starved_ || ended_ || sideLost_[0] || sideLost_[1];
    if (lost == signalLost_)
        return;
    signalLost_ = lost;
    boards_.setSignalLost(board_, lost);
    boards_.raiseAlarm(board_ + 1, kE1Id, e1::alarm::LossOfSignal, lost ? 1 : 0);
}

void CaptureReplay::raise(const e1::Event &event)
{
    // An event outside channels 1 to 30 has no port, and this check also keeps the index into
    // answered_ within bounds.
    const bool onChannel = event.channel >= 1 && event.channel <= kChannelsPerBoard;
    const CapturePoint heard{board_, event.time};
    switch (event.kind) {
    case e1::EventKind::LineSignal:
        if (onChannel)
            boards_.raiseSignal(dispid::OnR2Received,
                                {i16(portOf(event.channel, event.side)), i16(event.value)}, heard);
        break;
    case e1::EventKind::Digit:
        if (onChannel)
            boards_.raiseSignal(dispid::OnDigitDetected,
                                {i16(portOf(event.channel, event.side)), i16(event.value)}, heard);
        break;
    case e1::EventKind::CallerId:
        if (onChannel)
            boards_.raiseSignal(
                dispid::OnCallerID,
                {i16(portOf(event.channel, e1::Side::Network)), utf8::toUtf16(event.text)}, heard);
        break;
    case e1::EventKind::LoggerStatus:
        if (!onChannel || event.value == e1::status::CollectCallRefused)
            break;
        if (event.value == e1::status::Answer)
            answered_[static_cast<std::size_t>(event.channel)] = true;
        if (event.value == e1::status::AnsweredCallEnded)
            answered_[static_cast<std::size_t>(event.channel)] = false;
        boards_.raiseLoggerEvent(portOf(event.channel, e1::Side::Network), event.value, heard);
        break;
    case e1::EventKind::Alarm:
        if (event.value == e1::alarm::LossOfSignal) {
            sideLost_[static_cast<std::size_t>(e1::sideIndex(event.side))] = event.on;
            updateSignal();
        } else {
            // CRC-4 errors carry their count as the alarm's data.
            const int data = event.value == e1::alarm::Crc4Errors ? event.count : event.on ? 1 : 0;
            boards_.raiseAlarm(board_ + 1, e1::sideIndex(event.side), event.value, data, heard);
        }
        break;
    case e1::EventKind::Error:
        boards_.raiseSignal(dispid::OnErrorDetected, {i16(board_ + 1), i16(event.value)}, heard);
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
        boards_.heardCallStarted(channelIndex(call.channel), call.seizure);
        boards_.setCall(channelIndex(call.channel), call);
        break;
    case ReplayBatch::CallChange::RegisterEnded:
        boards_.setCall(channelIndex(call.channel), call);
        break;
    case ReplayBatch::CallChange::Ended: {
        boards_.heardCallEnded(channelIndex(call.channel), call.seizure, call.end);
        // Still set only if no AnsweredCallEnded was heard since the answer; for a call without an
        // end, that status is then raised here. Clearing it keeps the channel's next call from
        // starting as answered.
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
