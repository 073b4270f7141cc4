// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

#include <cstdint>
#include <cstring>

namespace e1 {

// Loss of signal and alarm indication (G.775) from the bits of whole frames.
// Loss of signal: a frame of zeros (over 255 bit times without a mark), or no
// data at all, until a frame carries marks at 12.5 % density. Alarm
// indication: fewer than three zeros in two frames, unframed.
class LineMonitor final
{
public:
    // Inline: it runs for every frame. Counting bits is left for the rare
    // frames near all zeros or all ones; the common frame decides both
    // questions from two folded words.
    void push(const std::uint8_t *frame)
    {
        std::uint64_t any = 0;                 // a mark somewhere in the column
        std::uint64_t all = ~std::uint64_t{0}; // marks everywhere in the column
        for (int i = 0; i < kFrameBytes; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, frame + i, sizeof word);
            any |= word;
            all &= word;
        }
        if (any == 0)
            zeros_ = true;
        else if (zeros_)
            zeros_ = marks(frame) < kMarksToRecover;

        const int zeroBits = threeOrMore(~all) ? kManyZeros : kFrameBits - marks(frame);
        alarmIndication_ = zeroBits + previousZeroBits_ <= kMaxZerosInAlarmIndication;
        previousZeroBits_ = zeroBits;
    }
    // The capture brings no data for this direction.
    void setNoData(bool noData) { noData_ = noData; }

    bool lossOfSignal() const { return zeros_ || noData_; }
    bool alarmIndication() const { return alarmIndication_; }

private:
    static constexpr int kFrameBits = kFrameBytes * 8;
    static constexpr int kMarksToRecover = kFrameBits / 8;
    static constexpr int kMaxZerosInAlarmIndication = 2;
    // Any count above the limit will do for a frame that is not all ones.
    static constexpr int kManyZeros = kMaxZerosInAlarmIndication + 1;

    static int marks(const std::uint8_t *frame);
    // Whether a word has at least three bits set, without counting them all.
    static bool threeOrMore(std::uint64_t word)
    {
        word &= word - 1;
        word &= word - 1;
        return word != 0;
    }

    bool zeros_ = false;
    bool noData_ = false;
    bool alarmIndication_ = false;
    int previousZeroBits_ = kFrameBits;
};

} // namespace e1
