// SPDX-License-Identifier: Apache-2.0
#include "signalling/casreceiver.h"

#include <gtest/gtest.h>
#include <vector>

namespace e1 {
namespace {

// Feeds the CAS receiver one timeslot 16 byte per frame and checks which line states it reports
// and when it holds or loses the multiframe. CasFeeder builds whole multiframes of 16 bytes,
// pushes them and gathers the changes, moving its clock on by a frame after each byte. Receiver
// and clock live on between calls, so a test first feeds twelve multiframes to settle every
// channel on idle and then sends what it is about.
constexpr std::uint8_t kIdle = 0b1001;
// The four high bits are zero, which marks frame 0 of a multiframe. The bad word 0x5B used below
// differs from it only in those bits.
constexpr std::uint8_t kMultiframeWord = 0x0B;

// Feeds TS16 multiframes with the given ABCD for every channel but one.
class CasFeeder
{
public:
    // Channels run from 1 to 30, so the default channel 0 matches none and every channel gets
    // abcd.
    std::vector<CasReceiver::Change> multiframes(int count, std::uint8_t abcd = kIdle,
                                                 int channel = 0, std::uint8_t channelAbcd = 0,
                                                 std::uint8_t word = kMultiframeWord)
    {
        std::vector<CasReceiver::Change> changes;
        for (int m = 0; m < count; ++m) {
            for (int position = 0; position < 16; ++position) {
                auto nibble = [&](int ch) { return ch == channel ? channelAbcd : abcd; };
                // Frame n carries channel n in the high four bits and channel n + 15 in the low
                // four. With channel 17 at 0001 and the rest idle at 1001, frame 2 is 0x91.
                const std::uint8_t byte =
                    position == 0
                        ? word
                        : static_cast<std::uint8_t>(nibble(position) << 4 | nibble(position + 15));
                push(byte, changes);
            }
        }
        return changes;
    }
    void push(std::uint8_t byte, std::vector<CasReceiver::Change> &changes)
    {
        CasReceiver::Changes found;
        const int count = receiver.push(byte, time, found);
        // Only the first count entries of the array belong to this byte.
        changes.insert(changes.end(), found.begin(), found.begin() + count);
        time += kFrameMicros;
    }

    CasReceiver receiver;
    CaptureTime time = 0;
};

TEST(CasReceiver, FindsTheMultiframeAndReportsEachChannelsFirstStateAsInitial)
{
    CasFeeder feeder;
    // Twelve multiframes of 2 ms last 24 ms, enough to find the alignment and still see each state
    // for the 20 ms it must hold.
    const auto changes = feeder.multiframes(12);
    EXPECT_TRUE(feeder.receiver.aligned());
    ASSERT_EQ(changes.size(), 30u);
    for (const auto &change : changes) {
        EXPECT_TRUE(change.initial);
        EXPECT_EQ(change.abcd, kIdle);
    }
}

TEST(CasReceiver, ReportsAChangeAfterTwentyMillisecondsWithItsStartTime)
{
    CasFeeder feeder;
    feeder.multiframes(12);
    const CaptureTime changedAt = feeder.time;
    // Nine multiframes are 18 ms and must stay silent; the tenth completes the 20 ms.
    EXPECT_TRUE(feeder.multiframes(9, kIdle, 17, 0b0001).empty());
    const auto changes = feeder.multiframes(1, kIdle, 17, 0b0001);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].channel, 17);
    EXPECT_EQ(changes[0].abcd, 0b0001);
    EXPECT_FALSE(changes[0].initial);
    // Channel 17 rides in frame 2 of the multiframe.
    EXPECT_EQ(changes[0].since, changedAt + 2 * kFrameMicros);
}

TEST(CasReceiver, IgnoresAStateShorterThanTwentyMilliseconds)
{
    CasFeeder feeder;
    feeder.multiframes(12);
    feeder.multiframes(8, kIdle, 3, 0b1101);
    // The 16 ms state was never accepted, so going back to idle is no change either.
    EXPECT_TRUE(feeder.multiframes(20).empty());
}

TEST(CasReceiver, LosesTheMultiframeAfterTwoBadWordsAndRaisesTheAlarm)
{
    CasFeeder feeder;
    feeder.multiframes(12);
    // One bad word alone is tolerated. Channel 0 is passed only to reach the last argument.
    feeder.multiframes(1, kIdle, 0, 0, 0x5B);
    EXPECT_TRUE(feeder.receiver.aligned());
    feeder.multiframes(1, kIdle, 0, 0, 0x5B);
    EXPECT_FALSE(feeder.receiver.aligned());
    EXPECT_TRUE(feeder.receiver.multiframeAlarm());
    feeder.multiframes(2);
    EXPECT_TRUE(feeder.receiver.aligned());
    EXPECT_FALSE(feeder.receiver.multiframeAlarm());
}

TEST(CasReceiver, LosesTheMultiframeOnAMultiframeOfZeros)
{
    CasFeeder feeder;
    feeder.multiframes(12);
    std::vector<CasReceiver::Change> changes;
    // Here the word in frame 0 still has its four zero bits, so the loss has to come from all 16
    // bytes being zero.
    for (int i = 0; i < 16; ++i)
        feeder.push(0x00, changes);
    EXPECT_FALSE(feeder.receiver.aligned());
    EXPECT_TRUE(feeder.receiver.multiframeAlarm());
}

TEST(CasReceiver, AllOnesIsTimeslot16AlarmIndicationNotAMultiframeAlarm)
{
    CasFeeder feeder;
    feeder.multiframes(12);
    std::vector<CasReceiver::Change> changes;
    // Four multiframes of ones, whose words are all wrong. They must count as the alarm indication
    // alone, and 1111 must not be reported as a state of the channels.
    for (int i = 0; i < 64; ++i)
        feeder.push(0xFF, changes);
    EXPECT_TRUE(feeder.receiver.alarmIndication());
    EXPECT_FALSE(feeder.receiver.multiframeAlarm());
    EXPECT_TRUE(changes.empty());
    feeder.multiframes(2);
    EXPECT_FALSE(feeder.receiver.alarmIndication());
    EXPECT_TRUE(feeder.receiver.aligned());
}

} // namespace
} // namespace e1
