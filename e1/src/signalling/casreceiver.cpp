// SPDX-License-Identifier: Apache-2.0
#include "e1/signalling/casreceiver.h"

namespace e1 {

namespace {
constexpr std::uint8_t kAlignmentMask = 0xF0; // 0000 in the high nibble of frame 0
constexpr int kBadWordsForLoss = 2;
// A state counts after 20 ms: ten multiframes of 2 ms.
constexpr int kSamplesToRecognise = 10;
// Searching this long without success raises the multiframe alarm.
constexpr int kSearchFramesBeforeAlarm = 2 * kMultiframeFrames;
} // namespace

void CasReceiver::restart()
{
    aligned_ = false;
    searching_ = 0;
    previous_ = 0;
    zeroRun_ = 0;
}

void CasReceiver::search(std::uint8_t ts16)
{
    if ((ts16 & kAlignmentMask) == 0 && previous_ != 0) {
        aligned_ = true;
        alarm_ = false;
        position_ = 0;
        badWords_ = 0;
        searching_ = 0;
    } else if (++searching_ >= kSearchFramesBeforeAlarm && !alarmIndication()) {
        alarm_ = true;
    }
}

void CasReceiver::checkAlignment(std::uint8_t ts16)
{
    if ((ts16 & kAlignmentMask) == 0) {
        badWords_ = 0;
    } else if (++badWords_ >= kBadWordsForLoss) {
        aligned_ = false;
        alarm_ = !alarmIndication();
    }
}

bool CasReceiver::sample(int channel, std::uint8_t abcd, CaptureTime time, Change &change)
{
    if (abcd == stable_[channel]) {
        candidate_[channel] = abcd;
        heldFor_[channel] = 0;
        return false;
    }
    if (abcd != candidate_[channel]) {
        candidate_[channel] = abcd;
        heldFor_[channel] = 1;
        since_[channel] = time;
        return false;
    }
    if (++heldFor_[channel] < kSamplesToRecognise)
        return false;
    change = {channel, abcd, since_[channel], stable_[channel] == kUnknown};
    stable_[channel] = abcd;
    heldFor_[channel] = 0;
    return true;
}

int CasReceiver::push(std::uint8_t ts16, CaptureTime time, Changes &changes)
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
        position_ = (position_ + 1) % kMultiframeFrames;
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

} // namespace e1
