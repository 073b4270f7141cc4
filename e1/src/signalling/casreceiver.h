// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

#include <array>
#include <cstdint>

namespace e1 {

// TS16 channel-associated signalling (G.732): finds the 16-frame multiframe,
// reads each channel's ABCD bits once a multiframe and reports a new state
// once it has held for 20 ms.
class CasReceiver final
{
public:
    // A state counts after 20 ms: ten multiframes of 2 ms.
    static constexpr int kSamplesToRecognise = 10;
    // A change is reported once it counts, dated back to its first frame;
    // whichever multiframe it began in, within one multiframe more.
    static constexpr CaptureTime kLatestReport =
        (kSamplesToRecognise + 1) * kMultiframeFrames * kFrameMicros;

    struct Change
    {
        int channel = 0;
        std::uint8_t abcd = 0;
        CaptureTime since = 0; // the first frame that carried it
        bool initial = false;  // the first state known, not a change
    };
    // At most two channels change in one frame.
    using Changes = std::array<Change, 2>;

    // TS16 of each frame in frame alignment; returns how many changes were
    // put in changes. Inline: it runs for every frame.
    int push(std::uint8_t ts16, CaptureTime time, Changes &changes)
    {
        onesRun_ = ts16 == 0xFF ? onesRun_ + (onesRun_ < kMultiframeFrames) : 0;
        zeroRun_ = ts16 == 0 ? zeroRun_ + 1 : 0;
        if (aligned_ && zeroRun_ >= kMultiframeFrames) {
            aligned_ = false;
            alarm_ = true;
        }

        int count = 0;
        if (!aligned_) {
            search(ts16);
        } else {
            position_ = position_ + 1 == kMultiframeFrames ? 0 : position_ + 1;
            if (position_ == 0) {
                checkAlignment(ts16);
                if (!aligned_)
                    search(ts16);
            } else if (!alarmIndication()) {
                const std::uint8_t high = ts16 >> 4;
                const std::uint8_t low = ts16 & 0x0F;
                if (sample(position_, high, time, changes[count]))
                    ++count;
                if (sample(position_ + 15, low, time, changes[count]))
                    ++count;
            }
        }
        previous_ = ts16;
        return count;
    }
    // Frame alignment was lost: the multiframe must be found again.
    void restart();

    bool aligned() const { return aligned_; }
    bool multiframeAlarm() const { return alarm_; }
    bool alarmIndication() const { return onesRun_ >= kMultiframeFrames; }

private:
    static constexpr std::uint8_t kUnknown = 0xFF;

    void search(std::uint8_t ts16);
    void checkAlignment(std::uint8_t ts16);

    bool sample(int channel, std::uint8_t abcd, CaptureTime time, Change &change)
    {
        if (abcd == stable_[channel]) {
            candidate_[channel] = abcd;
            heldFor_[channel] = 0;
            return false;
        }
        return changing(channel, abcd, time, change);
    }
    // A state other than the stable one: held long enough, it is the change.
    bool changing(int channel, std::uint8_t abcd, CaptureTime time, Change &change);

    bool aligned_ = false;
    bool alarm_ = false;
    int position_ = 0;
    int badWords_ = 0;
    int zeroRun_ = 0;
    int onesRun_ = 0;
    int searching_ = 0;
    std::uint8_t previous_ = 0;
    std::array<std::uint8_t, kChannels + 1> stable_ = filled(kUnknown);
    std::array<std::uint8_t, kChannels + 1> candidate_ = filled(kUnknown);
    std::array<std::uint8_t, kChannels + 1> heldFor_{};
    std::array<CaptureTime, kChannels + 1> since_{};

    static constexpr std::array<std::uint8_t, kChannels + 1> filled(std::uint8_t value)
    {
        std::array<std::uint8_t, kChannels + 1> array{};
        array.fill(value);
        return array;
    }
};

} // namespace e1
