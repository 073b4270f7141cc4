// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "model/boards.h"
#include "model/capture/capturedecoding.h"
#include "model/capture/capturesource.h"
#include "model/capture/captureworker.h"
#include "model/capture/replaybatch.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace ambaro {

// One capture board: its capture decoded on a thread of its own, each
// decoded event raised on the board's ports as a simulated board raises it.
// A step raises what the thread has decoded so far and asks it for what has
// become due, so the engine's lock is held only to raise events, never to
// decode. The engine's lock guards it.
//
// The replay waits for the board's consumer: an event heard more than
// kMostAheadSeconds (real seconds, the speed's share of the capture) after
// the oldest the consumer has not handled waits, with all that follows it,
// until the consumer has caught up. The trunk's timing is in the capture,
// so a replay loses nothing by waiting.
class CaptureReplay
{
public:
    static constexpr double kMostAheadSeconds = 0.25;

    // board: 0-based; speed: model seconds per real second.
    CaptureReplay(int board, CaptureSource source, Boards &boards, double speed);
    ~CaptureReplay();

    CaptureReplay(const CaptureReplay &) = delete;
    CaptureReplay &operator=(const CaptureReplay &) = delete;

    // Opens the capture and reads its first chunk, at model time now; false,
    // with the reason in Portuguese, for a file that is missing, unreadable
    // or not a capture.
    bool open(double now, std::string &problem);
    // Raises what the thread has decoded, and asks it for the capture up to
    // now (model seconds, counted at the capture's own pace from open()); a
    // followed file is read as far as it has been written.
    void step(double now);
    // Waits until the thread has decoded everything asked, and raises what
    // the consumer lets it.
    void settle();
    // Whether what has been decoded waits for the board's consumer.
    bool waiting() const;
    // Whether decoded events are still to be raised.
    bool holdsEvents() const { return !pending_.empty(); }
    // The end of a capture that is not followed has been raised.
    bool ended() const { return ended_; }

private:
    // Holds the batch's sound and raises its items as far as the consumer
    // lets them go.
    void take(ReplayBatch batch);
    void raisePending();
    void raise(const e1::Event &event);
    void raise(const ReplayBatch::CallItem &item);
    void raise(const ReplayBatch::CaptureEnd &end);
    // The board's loss of signal: either direction's, or a followed file's
    // silence; raised only when the whole changes.
    void updateSignal();

    int channelIndex(int channel) const { return board_ * kChannelsPerBoard + channel - 1; }
    int portOf(int channel, e1::Side side) const;

    int board_;
    Boards &boards_;
    calls::Time mostAhead_; // kMostAheadSeconds in capture microseconds
    CaptureDecoding decoding_;
    bool starved_ = false;
    std::array<bool, 2> sideLost_{};
    bool signalLost_ = false;
    bool ended_ = false;
    // Decoded, not raised yet, in order.
    std::deque<ReplayBatch::Item> pending_;
    // The capture time the decoding has reached, and whether a followed
    // file had stopped growing there.
    std::optional<calls::Time> reached_;
    std::optional<bool> starvedWhenRaised_;
    // Channels whose call has been answered and has not ended (status 22 to 23).
    std::array<bool, kChannelsPerBoard + 1> answered_{};
    // Last, so that it ends before the decoding it uses.
    std::unique_ptr<CaptureWorker> worker_;
};

} // namespace ambaro
