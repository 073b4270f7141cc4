// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/signalling/linecodes.h"
#include "e1/writer/captureplan.h"
#include "e1/writer/timeline.h"
#include "framing/crc4.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace e1 {

// Turns a timeline into the frames one side puts on the line: TS0 with
// alignment words and CRC-4 multiframe, TS16 with the CAS multiframe and
// each channel's ABCD bits, A-law voice in the other timeslots. Line faults
// (loss of signal, alarm indication, remote alarm, TS16 faults) are applied
// as the frames are made. What has been made is taken off the timeline.
class FrameComposer final
{
public:
    // crc4: false for a trunk without CRC-4 (Si bits all ones); idle: the
    // ABCD bits of every channel until its first line signal.
    FrameComposer(Timeline &timeline, Side side, const std::vector<FaultPlan> &faults,
                  bool crc4 = true, std::uint8_t idle = LineCodes{}.idle);

    // Makes the next frames.size() / 32 frames, in order.
    void compose(std::span<std::uint8_t> frames);
    std::int64_t nextFrame() const { return next_; }

private:
    struct FaultSpan
    {
        FaultPlan::Kind kind;
        std::int64_t from = 0;
        std::int64_t to = 0;
    };

    void voice(std::int64_t first, int count, std::span<std::uint8_t> frames);
    std::uint8_t abcdAt(int channel, std::int64_t frame);
    std::uint8_t timeslotZero(std::int64_t frame, bool remoteAlarm);
    std::uint8_t timeslotSixteen(std::int64_t frame);
    bool faulty(FaultPlan::Kind kind, std::int64_t frame) const;
    void finishFrame(std::int64_t frame, std::uint8_t *bytes);

    Timeline &timeline_;
    Side side_;
    std::vector<FaultSpan> faults_;
    // Each channel's ABCD bits as last changed.
    std::array<std::uint8_t, kChannels + 1> abcd_{};
    std::vector<std::int16_t> linear_;
    bool crc4_;
    Crc4 crc_;
    std::uint8_t crcToSend_ = 0;
    std::int64_t next_ = 0;
};

} // namespace e1
