// SPDX-License-Identifier: Apache-2.0
#include "storefixture.h"

#include "callstore/recordingreader.h"

#include <gtest/gtest.h>

#include <string>

namespace calls {
namespace {

// Checks that a recording can be read from any offset, and that a path which is not a regular file
// inside the recordings' folder is refused with its reason. The recordings lie one level down in
// the temporary folder, which leaves room beside them for a file the reader must not reach.
// Opening happens in the reader's constructor, so the helper turns its exception into text the
// tests can compare.
class RecordingReaderTest : public ::testing::Test
{
protected:
    // Why the recording cannot be read, or "" when it can.
    std::string refusal(std::string_view path) const
    {
        try {
            RecordingReader reader(recordings_, path);
            return {};
        } catch (const RecordingUnreadable &error) {
            return error.what();
        }
    }

    test::TempFolder folder_;
    std::filesystem::path recordings_ = folder_ / "rec";
};

TEST_F(RecordingReaderTest, ReadsTheBytesFromAnyOffset)
{
    test::writeFile(recordings_ / "09" / "a.wav", "RIFF and the call's sound");
    const RecordingReader reader(recordings_, "09/a.wav");
    ASSERT_EQ(reader.size(), 25u);
    std::string bytes(10, '\0');
    EXPECT_EQ(reader.read(5, bytes.data(), bytes.size()), 10u);
    EXPECT_EQ(bytes, "and the ca");
    // Only 5 of the 25 bytes lie past offset 20, so the read comes back short; at offset 25, the
    // very end, it gives 0 and does not throw.
    EXPECT_EQ(reader.read(20, bytes.data(), bytes.size()), 5u);
    EXPECT_EQ(reader.read(25, bytes.data(), bytes.size()), 0u);
}

// A path from the store never leads the sender outside the recordings'
// folder.
TEST_F(RecordingReaderTest, RefusesWhatIsNotARecordingInsideTheFolder)
{
    test::writeFile(folder_ / "secret", "not a recording");
    std::filesystem::create_directories(recordings_ / "09");
    // The link's target exists and is a regular file, so the refusal can only come from the link
    // itself.
    std::filesystem::create_symlink(folder_ / "secret", recordings_ / "09" / "link.wav");
    EXPECT_EQ(refusal("09/missing.wav"), "09/missing.wav: no such file");
    EXPECT_EQ(refusal("09/link.wav"), "09/link.wav: a link");
    EXPECT_EQ(refusal("../secret"), "../secret: not a path inside the recordings' folder");
    const std::string absolute = (folder_ / "secret").string();
    EXPECT_EQ(refusal(absolute), absolute + ": not a path inside the recordings' folder");
    EXPECT_EQ(refusal("09"), "09: not a regular file");
}

} // namespace
} // namespace calls
