// SPDX-License-Identifier: Apache-2.0
#include "framing/framealigner.h"

#include <gtest/gtest.h>

namespace e1 {
namespace {

// Feeds the frame aligner one timeslot 0 byte per push() and checks when it gains, keeps and loses
// alignment and when it follows the remote alarm bit. The aligner carries state from push to push,
// so the helpers must keep alignment and non-alignment words strictly alternating. push() returns
// whether the aligner is aligned after that byte.
constexpr std::uint8_t kWord = 0x9B;    // Si 0011011
constexpr std::uint8_t kNonWord = 0xDF; // Si 1 A=0 11111
constexpr std::uint8_t kNonWordWithAlarm = 0xFF;

// Pushes alternate words for the given number of frames, starting with the alignment word.
void pushAligned(FrameAligner &aligner, int frames, std::uint8_t nonWord = kNonWord)
{
    // An odd count ends on the alignment word, so the caller's next push must be a non-alignment
    // word. The tests pass 3, the shortest run that aligns, or 1 for a single word.
    for (int i = 0; i < frames; ++i)
        aligner.push(i % 2 == 0 ? kWord : nonWord);
}

TEST(FrameAligner, GainsAlignmentOnWordNonWordWord)
{
    FrameAligner aligner;
    EXPECT_FALSE(aligner.push(kWord));
    EXPECT_FALSE(aligner.push(kNonWord));
    EXPECT_TRUE(aligner.push(kWord));
    EXPECT_TRUE(aligner.aligned());
}

TEST(FrameAligner, DoesNotAlignWithoutBitTwoInTheFrameBetween)
{
    FrameAligner aligner;
    for (int i = 0; i < 20; ++i) {
        aligner.push(kWord);
        aligner.push(0x00);
    }
    EXPECT_FALSE(aligner.aligned());
}

TEST(FrameAligner, FindsAlignmentAfterNoise)
{
    FrameAligner aligner;
    // 0x1B is the alignment word with Si 0, but bit two of the 0x00 after it is clear. The aligner
    // must drop this false start and still align on the three frames that follow.
    for (const std::uint8_t noise : {0x12, 0x55, 0x1B, 0x00})
        aligner.push(noise);
    pushAligned(aligner, 3);
    EXPECT_TRUE(aligner.aligned());
}

// Two frame pairs whose alignment word is wrong, then the next non-alignment
// word: the third alignment word decides.
void pushTwoBadWordsThenNonWord(FrameAligner &aligner)
{
    // Relies on the last push having been an alignment word. The 0x00 falls where the alignment
    // word is due, and the non-alignment words stay good, so only the bad words count.
    for (int i = 0; i < 2; ++i) {
        aligner.push(kNonWord);
        aligner.push(0x00);
    }
    aligner.push(kNonWord);
}

TEST(FrameAligner, KeepsAlignmentThroughTwoBadWords)
{
    FrameAligner aligner;
    pushAligned(aligner, 3);
    pushTwoBadWordsThenNonWord(aligner);
    EXPECT_TRUE(aligner.push(kWord));
    EXPECT_TRUE(aligner.aligned());
}

TEST(FrameAligner, LosesAlignmentAfterThreeBadWordsInARow)
{
    FrameAligner aligner;
    pushAligned(aligner, 3);
    pushTwoBadWordsThenNonWord(aligner);
    EXPECT_FALSE(aligner.push(0x00));
    EXPECT_FALSE(aligner.aligned());
}

TEST(FrameAligner, FollowsTheRemoteAlarmBitOnceConfirmed)
{
    FrameAligner aligner;
    pushAligned(aligner, 3);
    // One word with the A bit set is not enough; the second in a row raises the alarm. Clearing is
    // checked after two words without it.
    aligner.push(kNonWordWithAlarm);
    EXPECT_FALSE(aligner.remoteAlarm());
    aligner.push(kWord);
    aligner.push(kNonWordWithAlarm);
    EXPECT_TRUE(aligner.remoteAlarm());
    pushAligned(aligner, 1);
    aligner.push(kNonWord);
    aligner.push(kWord);
    aligner.push(kNonWord);
    EXPECT_FALSE(aligner.remoteAlarm());
}

} // namespace
} // namespace e1
