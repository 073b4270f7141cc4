// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "decodedcapture.h"
#include "takennames.h"

#include "e1/writer/capturestream.h"
#include "e1/writer/capturewriter.h"

#include <gtest/gtest.h>

namespace e1::test {
namespace {

using ::test::Taken;

CapturePlan oneCall()
{
    CapturePlan plan;
    CallPlan call;
    call.at = 0.2;
    call.holdSeconds = 0.5;
    plan.calls.push_back(call);
    return plan;
}

class CaptureFileTest : public ::testing::TestWithParam<Taken>
{
protected:
    CaptureFileTest() { std::filesystem::create_directories(elsewhere_); }

    ScratchFolder folder_;
    std::filesystem::path elsewhere_ = folder_ / "elsewhere";
    std::filesystem::path capture_ = folder_ / "trunk.e1cap";
};

using StreamedCaptureOverATakenName = CaptureFileTest;

// A capture written as time goes (the board library's trunk) is a new file:
// whatever has its name is kept, and the error says why.
TEST_P(StreamedCaptureOverATakenName, IsRefusedSayingTheNameIsTaken)
{
    ::test::take(capture_, GetParam(), elsewhere_);
    try {
        CaptureStream stream(CapturePlan{}, capture_);
        ADD_FAILURE() << "created over " << ::test::caseName(GetParam());
    } catch (const CaptureWriteError &error) {
        EXPECT_EQ(std::string(error.what()), capture_.string() + " exists already");
    }
    ::test::expectUntouched(capture_, GetParam(), elsewhere_);
}

INSTANTIATE_TEST_SUITE_P(Names, StreamedCaptureOverATakenName,
                         ::testing::ValuesIn(::test::kTakenNames), byCaseName);

using WrittenCaptureOverAFileOrLink = CaptureFileTest;

// A capture written whole takes the place of a file or link of its name,
// once complete; where a link led is left as it was.
TEST_P(WrittenCaptureOverAFileOrLink, TakesItsPlace)
{
    ::test::take(capture_, GetParam(), elsewhere_);
    writeCapture(oneCall(), capture_);
    EXPECT_EQ(std::filesystem::symlink_status(capture_).type(),
              std::filesystem::file_type::regular);
    EXPECT_EQ(decodeFile(capture_).calls.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(elsewhere_ / "nothing"));
    if (GetParam() == Taken::LinkToAFile) {
        EXPECT_EQ(fileBytes(elsewhere_ / "kept"), "kept");
    }
}

INSTANTIATE_TEST_SUITE_P(Names, WrittenCaptureOverAFileOrLink,
                         ::testing::Values(Taken::File, Taken::LinkToNothing, Taken::LinkToAFile),
                         byCaseName);

TEST(WrittenCapture, OverAFolderIsAnErrorThatLeavesNothingBehind)
{
    ScratchFolder folder;
    std::filesystem::create_directory(folder / "trunk.e1cap");
    EXPECT_THROW(writeCapture(oneCall(), folder / "trunk.e1cap"), CaptureWriteError);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "trunk.e1cap"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace e1::test
