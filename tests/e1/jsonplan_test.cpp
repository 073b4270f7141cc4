// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "e1/writer/jsonplan.h"

#include <gtest/gtest.h>

namespace e1 {
namespace {

// Checks how a JSON text becomes a CapturePlan: which field each member sets, what holds when a
// member is left out, and what the error says when one is wrong. The tests call planFromJson() on
// literal text and compare the plan's fields, with no capture written. Defaults come from two
// places: the plain structs, and the chosen variant, which supplies a call's habits. Refused plans
// throw PlanError, whose text must name the offending member by its path.
TEST(JsonPlan, ReadsEveryMember)
{
    const CapturePlan plan = planFromJson(R"({
      "start": "2026-12-14T09:31:05Z", "seconds": 20, "seed": 9, "network": "0x82",
      "truncated": true, "crc4": false,
      "calls": [{"channel": 17, "direction": "outgoing", "at": 1.5, "category": 8,
                 "ani": "restricted", "dnis": "2125550000", "result": 5, "congestion": true, "answered": true,
                 "ring": 2, "hold": 4, "clears": "called", "aniFirst": false,
                 "pulsedEnd": true, "endTimeout": 2, "doubleAnswer": true,
                 "meteringPulses": 2, "forcedReleasePulses": true, "forcedRelease": true,
                 "glare": true,
                 "callerAudio": {"type": "talk", "frequency": 600, "level": -20,
                                 "burstMs": 800, "pauseMs": 900, "delayMs": 100},
                 "calledAudio": {"type": "tone", "frequency": 1000}}],
      "blocked": [{"channel": 3, "side": "network", "at": 2, "seconds": 4}],
      "faults": [{"kind": "slip", "side": "pbx", "at": 3, "frames": 40},
                 {"kind": "wrongTime", "at": 5, "seconds": 0.2, "shift": -30}]
    })");
    // Microseconds since 1970 in UTC: 09:31:05 on that day is second 1,797,240,665.
    EXPECT_EQ(plan.start, 1'797'240'665'000'000);
    EXPECT_EQ(plan.seconds, 20);
    EXPECT_EQ(plan.seed, 9u);
    // JSON has no hexadecimal numbers, so the endpoint is given as a string and must be read with
    // its 0x prefix.
    EXPECT_EQ(plan.networkEndpoint, 0x82);
    EXPECT_TRUE(plan.truncated);
    EXPECT_FALSE(plan.crc4);
    ASSERT_EQ(plan.calls.size(), 1u);
    const CallPlan &call = plan.calls[0];
    EXPECT_EQ(call.channel, 17);
    EXPECT_EQ(call.direction, calls::Direction::Outgoing);
    EXPECT_EQ(call.at, 1.5);
    EXPECT_EQ(call.category, 8);
    // The word "restricted" stands in place of the digits and sets a flag.
    EXPECT_TRUE(call.callingNumberRestricted);
    EXPECT_EQ(call.dialledNumber, "2125550000");
    EXPECT_EQ(call.bSignal, 5);
    EXPECT_TRUE(call.congestion);
    EXPECT_EQ(call.clears, calls::Party::Called);
    EXPECT_FALSE(call.callingNumberFirst);
    EXPECT_TRUE(call.pulsedEnd && call.doubleAnswer && call.forcedRelease && call.glare);
    EXPECT_EQ(call.meteringPulses, 2);
    EXPECT_TRUE(call.forcedReleasePulses);
    EXPECT_TRUE(call.callerAudio && call.calledAudio);
    ASSERT_EQ(plan.blockings.size(), 1u);
    EXPECT_EQ(plan.blockings[0].side, Side::Network);
    ASSERT_EQ(plan.faults.size(), 2u);
    EXPECT_EQ(plan.faults[0].kind, FaultPlan::Kind::Slip);
    EXPECT_EQ(plan.faults[0].frames, 40);
    EXPECT_EQ(plan.faults[1].kind, FaultPlan::Kind::WrongTime);
    // A negative shift must keep its sign.
    EXPECT_EQ(plan.faults[1].shift, -30);
}

// The fastest registers' pace, a call's cycles at an offset against the
// receivers' blocks, and a forced release straight from the answer.
TEST(JsonPlan, ReadsTheRegistersPaceAndHowACallEnds)
{
    // The empty second call shows that members of one call do not carry over to the next and that
    // its defaults are false and 0.
    const CapturePlan plan = planFromJson(R"({
      "registers": {"stepMinMs": 15, "stepMaxMs": 20, "acknowledgementMinMs": 8,
                    "acknowledgementMaxMs": 12, "firstSignalMinMs": 0, "firstSignalMaxMs": 5},
      "calls": [{"clears": "called", "forcedReleaseFromAnswer": true, "registerOffset": 77}, {}]
    })");
    EXPECT_EQ(plan.registers.stepMinMs, 15);
    EXPECT_EQ(plan.registers.stepMaxMs, 20);
    EXPECT_EQ(plan.registers.acknowledgementMinMs, 8);
    EXPECT_EQ(plan.registers.acknowledgementMaxMs, 12);
    EXPECT_EQ(plan.registers.firstSignalMinMs, 0);
    EXPECT_EQ(plan.registers.firstSignalMaxMs, 5);
    ASSERT_EQ(plan.calls.size(), 2u);
    EXPECT_TRUE(plan.calls[0].forcedReleaseFromAnswer);
    EXPECT_EQ(plan.calls[0].registerOffsetSamples, 77);
    EXPECT_FALSE(plan.calls[1].forcedReleaseFromAnswer);
    EXPECT_FALSE(plan.calls[1].forcedReleasePulses);
    EXPECT_EQ(plan.calls[1].registerOffsetSamples, 0);
}

TEST(JsonPlan, KeepsTheRegistersPaceUnlessTold)
{
    // A partly given "registers" object changes the one value and keeps the rest. The expected
    // values are read from a default RegisterStyle, so the test still holds if those defaults
    // change, as long as the shortest step stays at or below 70.
    const RegisterStyle pace = planFromJson(R"({"registers": {"stepMaxMs": 70}})").registers;
    const RegisterStyle usual;
    EXPECT_EQ(pace.stepMinMs, usual.stepMinMs);
    EXPECT_EQ(pace.stepMaxMs, 70);
    EXPECT_EQ(pace.acknowledgementMinMs, usual.acknowledgementMinMs);
    EXPECT_EQ(pace.firstSignalMaxMs, usual.firstSignalMaxMs);
}

TEST(JsonPlan, SpeaksBrazilsVariantUnlessTold)
{
    // Variants are compared by address, so the plan must point at the shared kBrazil object and
    // not at a copy.
    EXPECT_EQ(planFromJson("{}").variant, &kBrazil);
}

// A call takes its variant's habits: when the calling number is asked for,
// and which B signal accepts it with charge.
struct VariantDefaults
{
    // Names the test only. The JSON uses the variant's own name member.
    std::string name;
    const R2Variant *variant;
    bool callingNumberFirst;
    int bSignal;
};

class JsonPlanVariantTest : public ::testing::TestWithParam<VariantDefaults>
{
};

TEST_P(JsonPlanVariantTest, CallsTakeTheVariantsHabits)
{
    const VariantDefaults &expected = GetParam();
    // The first call leaves both habits to the variant, and the second sets both itself.
    const CapturePlan plan = planFromJson(R"({"variant": ")" + std::string(expected.variant->name) +
                                          R"(", "calls": [{}, {"aniFirst": true, "result": 2}]})");
    EXPECT_EQ(plan.variant, expected.variant);
    ASSERT_EQ(plan.calls.size(), 2u);
    EXPECT_EQ(plan.calls[0].callingNumberFirst, expected.callingNumberFirst);
    EXPECT_EQ(plan.calls[0].bSignal, expected.bSignal);
    // This proves an override only for Mexico, whose default is false; for the other three it
    // equals the default. The 2 on the next line differs from the default B signal in each of the
    // four cases.
    EXPECT_TRUE(plan.calls[1].callingNumberFirst);
    EXPECT_EQ(plan.calls[1].bSignal, 2);
}

INSTANTIATE_TEST_SUITE_P(Variants, JsonPlanVariantTest,
                         ::testing::Values(VariantDefaults{"Brazil", &kBrazil, true, 1},
                                           VariantDefaults{"Itu", &kItu, true, 6},
                                           VariantDefaults{"Mexico", &kMexico, false, 1},
                                           VariantDefaults{"China", &kChina, true, 1}),
                         byName);

struct BadPlan
{
    std::string name;
    std::string json;
    // A part of the message that must appear in it. Where the case is about a limit, it includes
    // the reason as well as the path.
    std::string blamed;
};

class JsonPlanErrorTest : public ::testing::TestWithParam<BadPlan>
{
};

// A plan that is accepted fails through FAIL(), and an exception of another type is not caught
// here, so gtest reports it as a failure. Only a PlanError that contains the expected text passes.
TEST_P(JsonPlanErrorTest, NamesTheMemberAtFault)
{
    try {
        planFromJson(GetParam().json);
        FAIL() << "accepted";
    } catch (const PlanError &error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().blamed), std::string::npos)
            << error.what();
    }
}

// Indexes in the paths count from 0, so the second call is calls[1]. Limits are checked against
// the defaults too: a shortest first signal of 500 fails against the usual longest of 120, and the
// blame falls on the member that was written. In the last case the 100 brackets sit inside the
// outer object, which makes 101 levels, one more than allowed. A change to the wording of a
// message or to the list of variants has to be repeated here.
INSTANTIATE_TEST_SUITE_P(
    Plans, JsonPlanErrorTest,
    ::testing::Values(
        BadPlan{"NotJson", "{", "not valid JSON"},
        BadPlan{"UnknownMember", R"({"colour": 1})", "colour"},
        BadPlan{"ChannelOutOfRange", R"({"calls": [{"channel": 31}]})",
                "calls[0].channel: must be an integer from 1 to 30"},
        BadPlan{"WrongType", R"({"calls": [{}, {"at": "soon"}]})", "calls[1].at"},
        BadPlan{"UnknownDirection", R"({"calls": [{"direction": "up"}]})", "calls[0].direction"},
        BadPlan{"UnknownFault", R"({"faults": [{"kind": "fire"}]})", "faults[0].kind"},
        BadPlan{"LetterInTheDialledNumber", R"({"calls": [{"dnis": "20A0"}]})",
                "calls[0].dnis: must be 1 to 20 digits"},
        BadPlan{"NoDialledNumber", R"({"calls": [{"dnis": ""}]})", "calls[0].dnis"},
        BadPlan{"SignInTheCallingNumber", R"({"calls": [{"ani": "+5511"}]})", "calls[0].ani"},
        BadPlan{"BadStart", R"({"start": "yesterday"})", "start"},
        BadPlan{"UnknownVariant", R"({"variant": "pt"})",
                "variant: must be one of br, itu, ar, mx, cn, co, ve, ec, ph, cz"},
        BadPlan{"VariantNotAName", R"({"variant": 55})", "variant"},
        BadPlan{"BadAudio", R"({"calls": [{"callerAudio": {"type": "song"}}]})",
                "calls[0].callerAudio.type"},
        BadPlan{"RepeatedMember", R"({"calls": [{"channel": 1, "channel": 2}]})",
                "calls[0]: repeated member \"channel\""},
        BadPlan{"StepsLongestBelowShortest", R"({"registers": {"stepMinMs": 20, "stepMaxMs": 15}})",
                "registers.stepMaxMs: must be at least stepMinMs"},
        BadPlan{"FirstSignalShortestAboveTheUsualLongest",
                R"({"registers": {"firstSignalMinMs": 500}})",
                "registers.firstSignalMinMs: must be at most firstSignalMaxMs (120)"},
        BadPlan{"ZeroStep", R"({"registers": {"stepMinMs": 0}})", "registers.stepMinMs"},
        BadPlan{"UnknownRegistersMember", R"({"registers": {"pace": 1}})", "registers"},
        BadPlan{"NegativeRegisterOffset", R"({"calls": [{"registerOffset": -1}]})",
                "calls[0].registerOffset"},
        BadPlan{"ForcedReleaseFromAnswerByTheCaller",
                R"({"calls": [{"forcedReleaseFromAnswer": true}]})",
                "calls[0].forcedReleaseFromAnswer: needs \"clears\": \"called\""},
        BadPlan{"ForcedReleaseBothWays",
                R"({"calls": [{"clears": "called", "forcedRelease": true,
                               "forcedReleaseFromAnswer": true}]})",
                "calls[0].forcedReleaseFromAnswer: cannot go with"},
        BadPlan{"NestedTooDeep",
                R"({"calls": )" + std::string(100, '[') + std::string(100, ']') + "}",
                "JSON nested more than 100 levels deep"}),
    byName);

} // namespace
} // namespace e1
