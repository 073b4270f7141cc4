// SPDX-License-Identifier: Apache-2.0
// The hub takes a site's state as the database keeps it, from this server's
// feed or read back for another's: ordered by its last contact, and only
// what differs told to the streams.
#include "livehub.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const archive::LiveHub::Clock::time_point kAt{std::chrono::seconds(1'800'000'000)};

archive::LiveHub::Site recife(archive::LiveHub::Clock::time_point at, const char *channel3)
{
    archive::LiveHub::Site site{"Recife", at, 2, 0, {}};
    site.trunks[1] = json{{"trunk", 1}, {"name", "Placa 1"}};
    site.trunks[2] = json{{"trunk", 2}, {"channels", {{{"channel", 3}, {"state", channel3}}}}};
    return site;
}

// What changed after `seen`, waited for no longer than now.
archive::LiveHub::Changes changesAfter(archive::LiveHub &hub, std::uint64_t seen)
{
    archive::LiveHub::Changes changes;
    hub.waitForChanges(seen, std::chrono::steady_clock::now(), changes);
    return changes;
}

TEST(LiveHub, TheSameStateTakenTwiceIsToldOnce)
{
    archive::LiveHub hub(16, 60s);
    EXPECT_TRUE(hub.take(recife(kAt, "talking")));
    const std::uint64_t told = hub.newest();
    EXPECT_FALSE(hub.take(recife(kAt, "talking")));
    EXPECT_EQ(hub.newest(), told);
    EXPECT_TRUE(changesAfter(hub, told).empty());
}

TEST(LiveHub, OnlyTheTrunksThatDifferAreTold)
{
    archive::LiveHub hub(16, 60s);
    hub.take(recife(kAt, "talking"));
    const std::uint64_t seen = hub.newest();
    EXPECT_TRUE(hub.take(recife(kAt + 1s, "clearing")));
    EXPECT_EQ(changesAfter(hub, seen), (archive::LiveHub::Changes{{"Recife", {2}}}));

    // Heard again, nothing else new: its contact alone.
    const std::uint64_t contact = hub.newest();
    EXPECT_TRUE(hub.take(recife(kAt + 2s, "clearing")));
    EXPECT_EQ(changesAfter(hub, contact), (archive::LiveHub::Changes{{"Recife", {}}}));

    // A trunk gone (a snapshot without it) is a change of it.
    archive::LiveHub::Site fewer = recife(kAt + 3s, "clearing");
    fewer.trunks.erase(1);
    const std::uint64_t before = hub.newest();
    EXPECT_TRUE(hub.take(fewer));
    EXPECT_EQ(changesAfter(hub, before), (archive::LiveHub::Changes{{"Recife", {1}}}));
    EXPECT_EQ(hub.sites().front().trunks.size(), 1u);
}

// A state read back late, after a newer one was taken, is left.
TEST(LiveHub, AnOlderStateIsLeft)
{
    archive::LiveHub hub(16, 60s);
    hub.take(recife(kAt + 5s, "clearing"));
    const std::uint64_t told = hub.newest();
    EXPECT_FALSE(hub.take(recife(kAt, "talking")));
    EXPECT_EQ(hub.newest(), told);
    const archive::LiveHub::Site kept = hub.sites().front();
    EXPECT_EQ(kept.lastContact, kAt + 5s);
    EXPECT_EQ(kept.trunks.at(2)["channels"][0]["state"], "clearing");

    // One never heard, as the database has a site without contact, leaves
    // what was heard.
    EXPECT_FALSE(hub.take(archive::LiveHub::Site{"Recife", std::nullopt, 0, 0, {}}));
    EXPECT_EQ(hub.sites().front().lastContact, kAt + 5s);
}

TEST(LiveHub, ASiteNeverHeardIsKnownSilentWithoutAChange)
{
    archive::LiveHub hub(16, 60s);
    EXPECT_FALSE(hub.take(archive::LiveHub::Site{"Olinda", std::nullopt, 0, 0, {}}));
    EXPECT_EQ(hub.newest(), 0u);
    ASSERT_EQ(hub.sites().size(), 1u);
    EXPECT_TRUE(hub.silent(hub.sites().front(), archive::LiveHub::Clock::now()));
}

} // namespace
