// SPDX-License-Identifier: Apache-2.0
#include "capturefixture.h"
#include "casenames.h"
#include "encoding/cp1252.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace ambaro::test {
namespace {

std::string bytesOf(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void append(const std::filesystem::path &file, std::string_view bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::app).write(bytes.data(), bytes.size());
}

// A followed capture is decoded as the recorder writes it.
class CaptureFollow : public CaptureFixture, public ::testing::WithParamInterface<double>
{
public:
    void SetUp() override
    {
        e1::CapturePlan plan;
        plan.calls = {plannedCall(3, calls::Direction::Outgoing, 0.2)};
        whole_ = bytesOf(writeCapture(plan, "whole.e1cap"));
        ASSERT_GT(whole_.size(), 1000u);
        // What a capture board replaying the whole file raises.
        createWithCaptures({folder() / "whole.e1cap"});
        expected_ = replay(20);
        ASSERT_FALSE(expected_.empty());
        ASSERT_EQ(expected_.back(), "AL 1 0 16 1") << "the end of a capture that is not followed";
        expected_.pop_back();
    }

    std::string whole_;
    std::vector<std::string> expected_;
};

TEST_P(CaptureFollow, GivesTheEventsOfTheWholeFileWhereverItIsCut)
{
    // Cut anywhere, in the middle of a chunk most likely.
    const auto cut = static_cast<std::size_t>(static_cast<double>(whole_.size()) * GetParam());
    const auto file = folder() / "growing.e1cap";
    append(file, std::string_view(whole_).substr(0, cut));
    createWithCaptures({file}, {}, R"(, "follow": true)");
    auto lines = replay(1);
    append(file, std::string_view(whole_).substr(cut));
    advance(1);
    const auto rest = describe(takeEvents());
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_EQ(lines, expected_);
}

INSTANTIATE_TEST_SUITE_P(Cuts, CaptureFollow, ::testing::Values(0.0, 0.37, 0.81),
                         [](const auto &info) {
                             return "At" + numberName(std::lround(info.param * 100)) + "Percent";
                         });

TEST_F(CaptureFixture, AFollowedFileThatStopsGrowingLosesItsSignalUntilDataComesBack)
{
    e1::CapturePlan plan;
    plan.seconds = 1;
    const std::string first = bytesOf(writeCapture(plan, "first.e1cap"));
    plan.start += 10'000'000;
    const std::string later = bytesOf(writeCapture(plan, "later.e1cap"));
    const auto file = folder() / "live.e1cap";
    append(file, first);
    createWithCaptures({file}, {}, R"(, "follow": true)");
    EXPECT_TRUE(replay(1.9).empty()) << "less than 2 s without new data";
    advance(0.2);
    EXPECT_EQ(describe(takeEvents()), std::vector<std::string>{"AL 1 0 16 1"});
    advance(5);
    EXPECT_TRUE(takeEvents().empty()) << "once, not again and again";
    append(file, later);
    advance(0.1);
    // The decoder hears the gap in the timestamps as a slip (whose frames
    // missing cut a CRC-4 block: one errored block, code 256 with its count)
    // and a loss of signal of its own; the board reports the loss once, and
    // its end once.
    EXPECT_EQ(valuesOf(describe(takeEvents()), "AL", 1),
              (std::vector<std::string>{"0 1 1", "0 256 1", "0 16 0"}));
}

// What becomes of a followed file, as tail -F sees it: the recorder starts
// again into the same file (truncating it), a new recording is moved onto
// its name, or the file is deleted and a new one appears later.
enum class Change { Truncated, Replaced, Deleted };

std::string caseName(Change change)
{
    switch (change) {
    case Change::Truncated:
        return "Truncated";
    case Change::Replaced:
        return "Replaced";
    case Change::Deleted:
        break;
    }
    return "Deleted";
}

class CaptureFollowChange : public CaptureFixture, public ::testing::WithParamInterface<Change>
{
};

TEST_P(CaptureFollowChange, IsAnErrorOnceAndTheNewRecordingIsLogged)
{
    e1::CapturePlan plan;
    plan.calls = {plannedCall(3, calls::Direction::Incoming, 0.2)};
    const auto file = writeCapture(plan, "live.e1cap");
    plan.start += calls::seconds(60);
    plan.calls = {plannedCall(9, calls::Direction::Outgoing, 0.2)};
    const auto later = writeCapture(plan, "later.e1cap");
    createWithCaptures({file}, {}, R"(, "follow": true)");
    const auto first = replay(1);
    EXPECT_EQ(valuesOf(first, "LS", 3), (std::vector<std::string>{"1", "22", "23"}));
    switch (GetParam()) {
    case Change::Truncated:
        std::filesystem::resize_file(file, 0);
        advance(0.1);
        append(file, bytesOf(later));
        break;
    case Change::Replaced:
        std::filesystem::rename(later, file);
        break;
    case Change::Deleted:
        std::filesystem::remove(file);
        advance(3);
        std::filesystem::rename(later, file);
        break;
    }
    advance(1);
    const auto lines = describe(takeEvents());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ER 1 107"), 1);
    EXPECT_EQ(valuesOf(lines, "ID", 9), std::vector<std::string>{"1130302001"});
    EXPECT_EQ(valuesOf(lines, "LS", 9), (std::vector<std::string>{"1", "22", "23"}));
    char buffer[256];
    call(dispid::GetErrorMessage, 107, buffer);
    EXPECT_EQ(
        std::string(buffer),
        cp1252::fromUtf8("O arquivo da captura seguida foi truncado, substituído ou removido"));
}

INSTANTIATE_TEST_SUITE_P(Changes, CaptureFollowChange,
                         ::testing::Values(Change::Truncated, Change::Replaced, Change::Deleted),
                         byCaseName);

} // namespace
} // namespace ambaro::test
