#include "e1/framing/linemonitor.h"

#include "e1/types.h"

#include <bit>
#include <cstring>

namespace e1 {

namespace {
constexpr int kFrameBits = kFrameBytes * 8;
constexpr int kMarksToRecover = kFrameBits / 8;
constexpr int kMaxZerosInAlarmIndication = 2;

int markBits(const std::uint8_t *frame)
{
    int marks = 0;
    for (int i = 0; i < kFrameBytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, frame + i, sizeof word);
        marks += std::popcount(word);
    }
    return marks;
}
} // namespace

void LineMonitor::push(const std::uint8_t *frame)
{
    const int marks = markBits(frame);
    if (marks == 0)
        zeros_ = true;
    else if (marks >= kMarksToRecover)
        zeros_ = false;

    const int zeroBits = kFrameBits - marks;
    alarmIndication_ = zeroBits + previousZeroBits_ <= kMaxZerosInAlarmIndication;
    previousZeroBits_ = zeroBits;
}

} // namespace e1
