// SPDX-License-Identifier: Apache-2.0
#include "livestate/statusjson.h"

#include "casenames.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// Checks the JSON form of a trunk's state: written whole, written as an update since a version,
// merged into an earlier whole, and checked when it comes from elsewhere. The tests start from the
// same trunk with one answered call, built afresh with fixed times, so two builds give equal JSON.
// An update holds the channels and spans changed after the version read beforehand, and merging it
// must give what writing the whole trunk anew would give.
constexpr calls::Time kAt = calls::seconds(1'800'000'000);

// Channel 4 is seized, gets a digit and its numbers, and is answered two seconds in. Span 2 then
// gets a remote alarm, so the list of its alarms has an element that a refusal case can overwrite.
livestate::Trunk talkingTrunk()
{
    livestate::Trunk trunk(2, "Placa 2");
    trunk.lineSignal(kAt, 0, 4, 0b0001);
    trunk.digit(kAt + calls::milliseconds(100), 0, 4, '4');
    trunk.callIdentified(kAt + calls::seconds(1), 4, calls::Direction::Incoming, "1130302001",
                         "4002");
    trunk.lineSignal(kAt + calls::seconds(2), 1, 4, 0b0101);
    trunk.alarm(kAt + calls::seconds(3), 2, 2, true);
    return trunk;
}

TEST(StatusJson, TellsEveryChannelAndSpan)
{
    const livestate::Trunk trunk = talkingTrunk();
    const json status = livestate::trunkJson(trunk, kAt + calls::seconds(10));
    EXPECT_EQ(status["trunk"], 2);
    EXPECT_EQ(status["name"], "Placa 2");
    // The time passed to trunkJson, not that of the last event, which was at three seconds.
    EXPECT_EQ(status["at"], "2027-01-15T08:00:10.000Z");
    ASSERT_EQ(status["channels"].size(), 30u);
    ASSERT_EQ(status["spans"].size(), 2u);
    // Channels count from 1 and the array from 0, so channel 4 is at index 3. The whole object is
    // compared, which also catches members that should not be there.
    EXPECT_EQ(status["channels"][3], (json{{"channel", 4},
                                           {"state", "talking"},
                                           {"since", "2027-01-15T08:00:02.000Z"},
                                           {"signalling_lost", false},
                                           {"direction", "incoming"},
                                           {"digits", "4"},
                                           {"calling", "1130302001"},
                                           {"dialled", "4002"},
                                           {"answered", "2027-01-15T08:00:02.000Z"}}));
    EXPECT_EQ(status["spans"][1]["alarms"], json::array({"rai"}));
    EXPECT_EQ(status["channels"][0]["state"], "free");
    // A channel without a call leaves out the call's members instead of writing them empty.
    EXPECT_FALSE(status["channels"][0].contains("direction"));
}

TEST(StatusJson, AnEndedCallsNumbersLeaveWithIt)
{
    livestate::Trunk trunk = talkingTrunk();
    // Read before the changes: the update tells what came after this version.
    const std::uint64_t seen = trunk.version();
    trunk.lineSignal(kAt + calls::seconds(30), 0, 4, 0b1001);
    // The channel is free only once both sides have gone back to idle, so its state dates from
    // second 31, not 30.
    trunk.lineSignal(kAt + calls::seconds(31), 1, 4, 0b1001);
    const json update = livestate::trunkJson(trunk, kAt + calls::seconds(31), seen);
    ASSERT_EQ(update["channels"].size(), 1u);
    EXPECT_EQ(update["channels"][0], (json{{"channel", 4},
                                           {"state", "free"},
                                           {"since", "2027-01-15T08:00:31.000Z"},
                                           {"signalling_lost", false}}));

    // What a site's feed told before is replaced whole, so the archive keeps
    // no number of the call either.
    json whole = livestate::trunkJson(talkingTrunk(), kAt + calls::seconds(10));
    livestate::mergeTrunkJson(whole, update);
    EXPECT_EQ(whole.dump().find("1130302001"), std::string::npos);
}

TEST(StatusJson, SinceAVersionTellsOnlyWhatChanged)
{
    livestate::Trunk trunk = talkingTrunk();
    const std::uint64_t seen = trunk.version();
    trunk.lineSignal(kAt + calls::seconds(20), 0, 9, 0b0001);
    const json update = livestate::trunkJson(trunk, kAt + calls::seconds(20), seen);
    ASSERT_EQ(update["channels"].size(), 1u);
    EXPECT_EQ(update["channels"][0]["channel"], 9);
    // The alarm on span 2 is still on, but it began before the version seen and is not told again.
    EXPECT_TRUE(update["spans"].empty());

    json whole = livestate::trunkJson(talkingTrunk(), kAt + calls::seconds(10));
    livestate::mergeTrunkJson(whole, update);
    // The time of the whole must move on with the merge as well, from second 10 to second 20.
    EXPECT_EQ(whole, livestate::trunkJson(trunk, kAt + calls::seconds(20)));
}

TEST(StatusJson, ATrunksOwnJsonIsTakenBackAsItIs)
{
    const json status = livestate::trunkJson(talkingTrunk(), kAt);
    // The second argument is the path that messages of refusal begin with.
    EXPECT_EQ(livestate::checkedTrunkJson(status, "trunks[0]"), status);
}

// One member of a valid status made wrong, and the exact message it must bring.
struct Refusal
{
    const char *name;
    json::json_pointer where;
    json value;
    const char *message;
};

// Messages name places by array index, as the pointers do: /channels/3/channel is channel 4's own
// number, told as channels[3].
const Refusal kRefusals[] = {
    {"ChannelBeyond30", json::json_pointer("/channels/3/channel"), 31,
     "trunks[0].channels[3].channel: must be an integer from 1 to 30"},
    {"UnknownState", json::json_pointer("/channels/0/state"), "dancing",
     "trunks[0].channels[0].state: is no channel state"},
    {"NumberWithLetters", json::json_pointer("/channels/3/calling"), "11<b>",
     "trunks[0].channels[3].calling: must be digits, or the R2 signs B to F"},
    {"NameWithAControl", json::json_pointer("/name"), "Placa\n2",
     "trunks[0].name: must be a text of at most 64 bytes without control characters"},
    {"UnknownAlarm", json::json_pointer("/spans/1/alarms/0"), "fire",
     "trunks[0].spans[1].alarms[0]: is no alarm"},
    {"NotATime", json::json_pointer("/at"), "yesterday", "trunks[0].at: must be a UTC time"},
    {"AMemberOfNoState", json::json_pointer("/colour"), "red",
     "trunks[0].colour: is not a member of a trunk's state"},
    {"NegativeCount", json::json_pointer("/spans/0/slips_last_minute"), -1,
     "trunks[0].spans[0].slips_last_minute: must be an integer from 0 to 1000000000"},
};

class StatusJsonRefused : public testing::TestWithParam<Refusal>
{
};

TEST_P(StatusJsonRefused, NamesWhatIsWrong)
{
    json status = livestate::trunkJson(talkingTrunk(), kAt);
    // Writing through a pointer replaces the member, or adds it where there is none, as with
    // /colour. Everything else stays valid, so only this value can be refused.
    status[GetParam().where] = GetParam().value;
    // Caught by hand because the message is checked, not only the type. An exception of another
    // type leaves the test and fails it.
    try {
        livestate::checkedTrunkJson(status, "trunks[0]");
        FAIL() << "taken";
    } catch (const std::invalid_argument &refusal) {
        EXPECT_STREQ(refusal.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Members, StatusJsonRefused, testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
