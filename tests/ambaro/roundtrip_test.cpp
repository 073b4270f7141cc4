// SPDX-License-Identifier: Apache-2.0
#include "capturefixture.h"
#include "casenames.h"

#include "e1/signalling/r2variants.h"

#include <map>
#include <sstream>

namespace ambaro::test {
namespace {

// The events of each port, in order: line signals, digits, caller ids and
// logger statuses (recordings, alarms and errors are not the trunk's calls).
std::map<int, std::vector<std::string>> perPort(const std::vector<std::string> &lines)
{
    std::map<int, std::vector<std::string>> ports;
    for (const std::string &line : lines) {
        std::istringstream words(line);
        std::string kind;
        int port = 0;
        words >> kind >> port;
        if (kind == "R2" || kind == "MF" || kind == "ID" || kind == "LS")
            ports[port].push_back(line);
    }
    return ports;
}

struct RoundTripCase
{
    std::string name;
    std::string variant;
    int seed;
};

void PrintTo(const RoundTripCase &c, std::ostream *os)
{
    *os << c.variant << " seed " << c.seed;
}

// Every variant once, and Brazil's with a second seed.
std::vector<RoundTripCase> roundTrips()
{
    std::vector<RoundTripCase> cases;
    for (const e1::R2Variant *variant : e1::kVariants)
        cases.push_back({std::string(variant->name) + " seed 1", std::string(variant->name), 1});
    cases.push_back({"br seed 7", "br", 7});
    return cases;
}

// A busy simulated board of a variant records its trunk for 30 model seconds; a capture board of
// that variant replaying the recording raises, port by port, every event the simulated board
// raised in the first 25 (the capture ends with the session, cutting the calls still going).
class RoundTrip : public CaptureFixture, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(RoundTrip, TheCaptureBoardRaisesWhatTheSimulatedBoardRaised)
{
    const auto capture = folder() / "session.e1cap";
    const std::string variant = R"("variant": ")" + GetParam().variant + "\"";
    create("{" + variant + R"(, "traffic": {"callsPerMinute": 40, "meanHoldSeconds": 4,
           "alarmsPerHour": 0, "errorsPerHour": 0, "seed": )" +
           std::to_string(GetParam().seed) + R"(}, "record": ")" + capture.string() + "\"}");
    const auto simulated = perPort(replay(25));
    advance(5);
    control.reset();
    ASSERT_TRUE(std::filesystem::exists(capture));

    createWithCaptures({capture}, {}, ", " + variant);
    const auto replayed = perPort(replay(150));

    std::size_t calls = 0;
    for (const auto &[port, events] : simulated) {
        calls += static_cast<std::size_t>(
            std::count_if(events.begin(), events.end(),
                          [](const std::string &line) { return line.starts_with("ID"); }));
        const auto found = replayed.find(port);
        ASSERT_NE(found, replayed.end()) << "nothing replayed on port " << port;
        // The capture holds five seconds more than compared.
        ASSERT_GE(found->second.size(), events.size()) << "port " << port;
        EXPECT_EQ(std::vector<std::string>(found->second.begin(),
                                           found->second.begin() +
                                               static_cast<std::ptrdiff_t>(events.size())),
                  events)
            << "port " << port;
    }
    EXPECT_GE(calls, 12u) << "a busy board";
}

INSTANTIATE_TEST_SUITE_P(Variants, RoundTrip, ::testing::ValuesIn(roundTrips()), byName);

} // namespace
} // namespace ambaro::test
