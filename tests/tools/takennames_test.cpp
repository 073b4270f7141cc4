// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "e1decoderun.h"
#include "takennames.h"

#include "wavreader.h"

#include <gtest/gtest.h>

namespace e1::test {
namespace {

using ::test::Taken;

// The fixture already brings the GoogleTest base class, so the parameter comes through
// WithParamInterface; TestWithParam would bring that base a second time.
class TakenNameTest : public E1DecodeTest, public ::testing::WithParamInterface<Taken>
{
};

// Whatever has the name of a recording is left alone, a link is never
// written through, and the recording takes the next copy's name.
TEST_P(TakenNameTest, TheRecordingTakesTheNextName)
{
    run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string());
    const auto first = folder_ / "first";
    // A first run into a folder of its own shows which names the recordings get, so that the same
    // names can be taken before the second run.
    ASSERT_EQ(run("--record " + first.string() + " " + capture_.string()).status, 0);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(first))
        names.push_back(entry.path().stem().string());
    // With no names the loops below would check nothing and the test would pass.
    ASSERT_EQ(names.size(), 2u);

    const auto second = folder_ / "second";
    const auto elsewhere = folder_ / "elsewhere";
    std::filesystem::create_directories(second);
    std::filesystem::create_directories(elsewhere);
    for (const std::string &name : names)
        ::test::take(second / (name + ".wav"), GetParam(), elsewhere);
    const CommandRun result = run("--record " + second.string() + " " + capture_.string());
    EXPECT_EQ(result.status, 0) << result.err;
    for (const std::string &name : names) {
        ::test::expectUntouched(second / (name + ".wav"), GetParam(), elsewhere);
        const auto copy = second / (name + "-2.wav");
        // symlink_status does not follow links, so a link to a regular file would fail here.
        EXPECT_EQ(std::filesystem::symlink_status(copy).type(), std::filesystem::file_type::regular)
            << copy;
        // The copy must hold a WAV header, not merely exist.
        EXPECT_EQ(wav::test::readWav(copy).riff, "RIFF") << copy;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, TakenNameTest, ::testing::ValuesIn(::test::kTakenNames),
                         byCaseName);

} // namespace
} // namespace e1::test
