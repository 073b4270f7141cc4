#include "capturefixture.h"
#include "casenames.h"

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
    // The decoder hears the gap in the timestamps as a slip and a loss of
    // signal of its own; the board reports the loss once, and its end once.
    EXPECT_EQ(valuesOf(describe(takeEvents()), "AL", 1),
              (std::vector<std::string>{"0 1 1", "0 16 0"}));
}

} // namespace
} // namespace ambaro::test
