// SPDX-License-Identifier: Apache-2.0
#include "framing/crc4monitor.h"

namespace e1 {

namespace {
constexpr std::uint8_t kMultiframeWord = 0b001011;
constexpr std::uint8_t kWordMask = 0b111111;
// The word ends in frame 11 of the multiframe.
constexpr int kWordEndsAt = 11;
constexpr int kWindow = 1000;
constexpr int kErrorsForFalseAlignment = 915;
constexpr int kNone = -1;
constexpr int kPartial = -2;
} // namespace

void Crc4Monitor::restart()
{
    *this = Crc4Monitor();
}

void Crc4Monitor::search(std::uint8_t ts0, bool alignmentFrame)
{
    if (framesSinceWord_ >= 0)
        ++framesSinceWord_;
    if (alignmentFrame)
        return;
    oddSiBits_ = static_cast<std::uint8_t>((oddSiBits_ << 1 | ts0 >> 7) & kWordMask);
    if (oddSiBits_ != kMultiframeWord) {
        if (framesSinceWord_ > kMultiframeFrames)
            framesSinceWord_ = -1;
        return;
    }
    if (framesSinceWord_ == kMultiframeFrames) {
        aligned_ = true;
        position_ = kWordEndsAt;
        expected_ = kPartial;
    }
    framesSinceWord_ = 0;
}

bool Crc4Monitor::endSubmultiframe()
{
    bool falseAlignment = false;
    if (expected_ >= 0) {
        const bool failed = received_ != expected_;
        errors_ += failed;
        windowErrors_ += failed;
        if (++windowChecks_ == kWindow) {
            falseAlignment = windowErrors_ >= kErrorsForFalseAlignment;
            windowChecks_ = 0;
            windowErrors_ = 0;
        }
    }
    // The submultiframe under way when the multiframe was found is partial.
    expected_ = expected_ == kPartial ? kNone : crc_.value();
    crc_.reset();
    received_ = 0;
    return falseAlignment;
}

} // namespace e1
