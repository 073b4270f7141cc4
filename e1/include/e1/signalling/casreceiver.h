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
    struct Change
    {
        int channel = 0;
        std::uint8_t abcd = 0;
        CaptureTime since = 0; // the first frame that carried it
        bool initial = false;  // the first state known, not a change
    };
    // At most two channels change in one frame.
    using Changes = std::array<Change, 2>;

    // TS16 of each frame in frame alignment; returns how many changes were put in changes.
    int push(std::uint8_t ts16, CaptureTime time, Changes &changes);
    // Frame alignment was lost: the multiframe must be found again.
    void restart();

    bool aligned() const { return aligned_; }
    bool multiframeAlarm() const { return alarm_; }
    bool alarmIndication() const { return onesRun_ >= kMultiframeFrames; }

private:
    static constexpr std::uint8_t kUnknown = 0xFF;

    void search(std::uint8_t ts16);
    void checkAlignment(std::uint8_t ts16);
    bool sample(int channel, std::uint8_t abcd, CaptureTime time, Change &change);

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
