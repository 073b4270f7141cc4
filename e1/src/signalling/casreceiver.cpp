// SPDX-License-Identifier: Apache-2.0
#include "signalling/casreceiver.h"

namespace e1 {

namespace {
constexpr std::uint8_t kAlignmentMask = 0xF0; // 0000 in the high nibble of frame 0
constexpr int kBadWordsForLoss = 2;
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

bool CasReceiver::changing(int channel, std::uint8_t abcd, CaptureTime time, Change &change)
{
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

} // namespace e1
