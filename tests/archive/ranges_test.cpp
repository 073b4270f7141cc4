// SPDX-License-Identifier: Apache-2.0
// A recording's parts, as a player asks for them: each range the file
// holds is answered with its bytes and where they are, one it does not
// with 416.
#include "archive/credentials.h"
#include "routes/byteranges.h"
#include "samplecalls.h"
#include "serverfixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using archive::ByteRange;
using archive::byteRangeOf;
using Answer = ByteRange::Answer;

// One Range header against a file of `size` bytes, with the answer awaited. The ends in `expected`
// are compared only where the answer is a part, so the cases that await the whole file or a
// refusal give the answer alone.
struct RangeCase
{
    // Becomes the test's name, so it holds only letters, digits or underscores and is unique among
    // the cases: googletest refuses others.
    const char *name;
    const char *header;
    std::uint64_t size;
    ByteRange expected;
};

class Ranges : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(Ranges, AreReadAsTheFileHoldsThem)
{
    const ByteRange range = byteRangeOf(GetParam().header, GetParam().size);
    EXPECT_EQ(range.answer, GetParam().expected.answer);
    // A header answered otherwise has no ends to compare. Both ends are inclusive: the last 100 of
    // 1000 bytes are 900 to 999, not 900 to 1000.
    if (range.answer == Answer::Part) {
        EXPECT_EQ(range.first, GetParam().expected.first);
        EXPECT_EQ(range.last, GetParam().expected.last);
    }
}

// The cases fall in three groups. A header that cannot be read as a byte range (another unit, no
// number, a last before its first, a number past 64 bits) is ignored and the whole file answered.
// One that reads well but names no byte the file holds is unsatisfiable. Otherwise the last byte
// is cut to the file's end: 900-5000 of 1000 bytes becomes 900-999.
INSTANTIATE_TEST_SUITE_P(
    Headers, Ranges,
    ::testing::Values(
        RangeCase{"None", "", 1000, {Answer::Whole}},
        RangeCase{"FirstToLast", "bytes=100-199", 1000, {Answer::Part, 100, 199}},
        RangeCase{"FromOn", "bytes=1-", 1000, {Answer::Part, 1, 999}},
        RangeCase{"LastBeyondTheEnd", "bytes=900-5000", 1000, {Answer::Part, 900, 999}},
        RangeCase{"Suffix", "bytes=-100", 1000, {Answer::Part, 900, 999}},
        RangeCase{"SuffixLargerThanTheFile", "bytes=-5000", 1000, {Answer::Part, 0, 999}},
        RangeCase{"FirstBeyondTheEnd", "bytes=99999999-", 1000, {Answer::Unsatisfiable}},
        RangeCase{"FirstAtTheEnd", "bytes=1000-1000", 1000, {Answer::Unsatisfiable}},
        RangeCase{"EmptySuffix", "bytes=-0", 1000, {Answer::Unsatisfiable}},
        RangeCase{"AnyOfAnEmptyFile", "bytes=0-", 0, {Answer::Unsatisfiable}},
        RangeCase{"SeveralTheFirst", "bytes=0-9, 20-29", 1000, {Answer::Part, 0, 9}},
        RangeCase{
            "SeveralTheFirstTheFileHolds", "bytes=5000-, 20-29", 1000, {Answer::Part, 20, 29}},
        RangeCase{"SeveralNoneHeld", "bytes=5000-, 6000-6001", 1000, {Answer::Unsatisfiable}},
        RangeCase{"LastBeforeFirst", "bytes=200-100", 1000, {Answer::Whole}},
        RangeCase{"NotBytes", "items=0-1", 1000, {Answer::Whole}},
        RangeCase{"NotANumber", "bytes=a-b", 1000, {Answer::Whole}},
        RangeCase{"BeyondSixtyFourBits", "bytes=99999999999999999999-", 1000, {Answer::Whole}}),
    [](const auto &info) { return std::string(info.param.name); });

// Bytes that differ from their neighbours, so that a part misplaced shows.
std::string patternedBytes(int size)
{
    // Byte i is i * 7 modulo 256. As 7 and 256 share no factor, the pattern repeats only every 256
    // bytes, so a part that starts one byte off already differs.
    std::string text;
    for (int i = 0; i < size; ++i)
        text += static_cast<char>(i * 7);
    return text;
}

class RecordingRanges : public ServerFixture
{
protected:
    void SetUp() override
    {
        // This override hides the base's set-up, which has to be called by name before the base's
        // helpers are used.
        ServerFixture::SetUp();
        const auto site = addSite("Recife");
        calls::StoredCall call = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
        // The hash travels with the call, ahead of the bytes: the call is sent first, then the
        // recording is put under the call's id.
        call.recordingSha256 = archive::sha256Hex(recording_);
        // A fatal failure here keeps googletest from running the test's body, so no test goes on
        // without a recording.
        ASSERT_EQ(sendCalls(site, {call})->status, 200);
        const auto kept = client().Put("/api/sites/recordings/" + std::to_string(call.id), site,
                                       recording_, "audio/wav");
        ASSERT_EQ(kept->status, 200);
        // The path takes the archive's id from the answer, not the site's id of the call that the
        // upload used.
        path_ = "/recordings/" + nlohmann::json::parse(kept->body)["archive_id"].dump();
        viewer_ = signIn("vera", archive::Role::Viewer);
    }
    httplib::Result part(const std::string &range)
    {
        // A copy, so that `viewer_` stays without a Range header for the request of the whole
        // recording.
        httplib::Headers headers = viewer_;
        headers.emplace("Range", range);
        return client().Get(path_, headers);
    }
    std::string size() const { return std::to_string(recording_.size()); }

    const std::string recording_ = patternedBytes(70'000);
    std::string path_;
    httplib::Headers viewer_;
};

TEST_F(RecordingRanges, ARangeBeyondTheEndIsAnswered416)
{
    // The recording has 70,000 bytes, so nothing is left to send from byte 99,999,999 on; the
    // answer gives the size after a star in place of the ends.
    const auto answer = part("bytes=99999999-");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 416);
    EXPECT_EQ(answer->get_header_value("Content-Range"), "bytes */" + size());
}

TEST_F(RecordingRanges, APartIsItsBytesAndSaysWhereTheyAre)
{
    // The suffix of 100 starts at 70,000 - 100 = 69,900. Each length is last - first + 1, as both
    // ends count: 1000 to 1999 is 1000 bytes.
    for (const auto &[range, first, last] :
         {std::tuple{"bytes=1-", 1, 69'999}, std::tuple{"bytes=-100", 69'900, 69'999},
          std::tuple{"bytes=1000-1999", 1000, 1999}}) {
        const auto answer = part(range);
        ASSERT_TRUE(answer) << range;
        EXPECT_EQ(answer->status, 206) << range;
        EXPECT_EQ(answer->get_header_value("Content-Range"),
                  "bytes " + std::to_string(first) + '-' + std::to_string(last) + '/' + size())
            << range;
        EXPECT_EQ(answer->get_header_value("Content-Length"), std::to_string(last - first + 1))
            << range;
        EXPECT_EQ(answer->body, recording_.substr(first, last - first + 1)) << range;
    }
}

// Several ranges are answered with the first the file holds, as one part.
TEST_F(RecordingRanges, SeveralRangesAreAnsweredWithTheFirst)
{
    // The first range starts past the 70,000 bytes and is passed over, 10-19 is the first one
    // held, and 30-39 is left out of the answer.
    const auto answer = part("bytes=99999-, 10-19, 30-39");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 206);
    EXPECT_EQ(answer->get_header_value("Content-Range"), "bytes 10-19/" + size());
    EXPECT_EQ(answer->body, recording_.substr(10, 10));
}

TEST_F(RecordingRanges, TheWholeRecordingTellsThatPartsMayBeAsked)
{
    const auto answer = client().Get(path_, viewer_);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Accept-Ranges"), "bytes");
    EXPECT_EQ(answer->body, recording_);
}

} // namespace
