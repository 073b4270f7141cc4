// SPDX-License-Identifier: Apache-2.0
#include "e1/framing/linemonitor.h"

#include "e1/types.h"

#include <bit>
#include <cstring>

namespace e1 {

namespace {
constexpr int kFrameBits = kFrameBytes * 8;
constexpr int kMarksToRecover = kFrameBits / 8;
constexpr int kMaxZerosInAlarmIndication = 2;
// Any count above the limit will do for a frame that is not all ones.
constexpr int kManyZeros = kMaxZerosInAlarmIndication + 1;

struct Words
{
    std::uint64_t any = 0;                 // a mark somewhere in the column
    std::uint64_t all = ~std::uint64_t{0}; // marks everywhere in the column
};

Words fold(const std::uint8_t *frame)
{
    Words words;
    for (int i = 0; i < kFrameBytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, frame + i, sizeof word);
        words.any |= word;
        words.all &= word;
    }
    return words;
}

int marks(const std::uint8_t *frame)
{
    int count = 0;
    for (int i = 0; i < kFrameBytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, frame + i, sizeof word);
        count += std::popcount(word);
    }
    return count;
}

// Whether a word has at least three bits set, without counting them all.
bool threeOrMore(std::uint64_t word)
{
    word &= word - 1;
    word &= word - 1;
    return word != 0;
}
} // namespace

void LineMonitor::push(const std::uint8_t *frame)
{
    // Counting bits is left for the rare frames near all zeros or all ones:
    // the common frame decides both questions from two folded words.
    const Words words = fold(frame);
    if (words.any == 0)
        zeros_ = true;
    else if (zeros_)
        zeros_ = marks(frame) < kMarksToRecover;

    const int zeroBits = threeOrMore(~words.all) ? kManyZeros : kFrameBits - marks(frame);
    alarmIndication_ = zeroBits + previousZeroBits_ <= kMaxZerosInAlarmIndication;
    previousZeroBits_ = zeroBits;
}

} // namespace e1
