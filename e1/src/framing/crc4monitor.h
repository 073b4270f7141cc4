// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"
#include "framing/crc4.h"
#include "framing/timeslotzero.h"

#include <cstdint>

namespace e1 {

// The CRC-4 multiframe (G.704, G.706) of an aligned signal, where the line
// has one: found from the Si bits of the odd frames (001011) seen in two
// multiframes in a row; each submultiframe's CRC is checked against the C
// bits of the next. When 915 of 1000 submultiframes fail, the frame
// alignment was false and must be searched again. Lines without CRC-4 never
// show the multiframe word, and cost only a look at one bit a frame.
class Crc4Monitor final
{
public:
    // One frame in alignment; alignmentFrame: it carries the alignment word.
    // Returns true when the frame alignment must be searched again. Inline:
    // it runs for every frame.
    bool push(const std::uint8_t *frame, bool alignmentFrame)
    {
        if (!aligned_) {
            search(frame[0], alignmentFrame);
            return false;
        }
        position_ = position_ + 1 == kMultiframeFrames ? 0 : position_ + 1;
        const bool falseAlignment = position_ % kSubmultiframeFrames == 0 && endSubmultiframe();
        if (alignmentFrame)
            received_ = received_ << 1 | frame[0] >> 7;
        // The C bits count as zeros in the CRC they carry.
        crc_.addFrame(frame, alignmentFrame ? frame[0] & ts0::kAlignmentMask : frame[0]);
        return falseAlignment;
    }
    void restart();

    bool aligned() const { return aligned_; }
    // Submultiframes whose CRC did not match, since the multiframe was found.
    long long errors() const { return errors_; }

private:
    static constexpr int kSubmultiframeFrames = 8;

    void search(std::uint8_t ts0, bool alignmentFrame);
    // Checks the submultiframe's CRC against the C bits received and starts
    // the next; true when the frame alignment was false.
    bool endSubmultiframe();

    bool aligned_ = false;
    int position_ = 0;
    std::uint8_t oddSiBits_ = 0;
    int framesSinceWord_ = -1;
    Crc4 crc_;
    int expected_ = -1; // the last submultiframe's CRC; negative before a whole one
    int received_ = 0;
    long long errors_ = 0;
    int windowChecks_ = 0;
    int windowErrors_ = 0;
};

} // namespace e1
