// SPDX-License-Identifier: Apache-2.0
#include "calljson/calljson.h"

#include "samplecalls.h"

#include <gtest/gtest.h>

namespace {

using calls::CallJsonError;
using nlohmann::json;

TEST(CallJson, ACallIsTheStoresColumns)
{
    calls::StoredCall stored = sampleCall("2026-12-14T09:31:05.120Z", "8133334444", "8132221111");
    stored.site = "Recife";
    stored.recordingSha256 = std::string(64, 'c');
    const json expected = json::parse(R"({
        "id": 1797240665120000, "site": "Recife", "board": 1, "port": 3, "channel": 7,
        "direction": "incoming", "start": "2026-12-14T09:31:05.120Z",
        "answer": "2026-12-14T09:31:10.120Z", "end": "2026-12-14T09:31:23.465Z",
        "duration": 12.345, "ani": "8133334444", "ani_restricted": false,
        "dnis": "8132221111", "category": 1, "result": 1, "answered": true,
        "recording": "20261214T093105-ch07-incoming.wav",
        "recording_sha256": "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
        "recording_removed": null, "metering_pulses": 0})");
    EXPECT_EQ(calls::callJson(stored), expected);
}

TEST(CallJson, ACallSentReadsBackAsItWasWritten)
{
    calls::StoredCall stored = sampleCall("2026-12-14T09:31:05.120Z", "8133334444", "8132221111");
    stored.recordingSha256 = std::string(64, 'c');
    stored.recordingRemoved = *calls::parseUtc("2026-12-20T01:02:03Z");
    stored.call.meteringPulses = 2;
    const auto read = calls::sentCalls({{"calls", {calls::callJson(stored)}}});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(calls::callJson(read[0]), calls::callJson(stored));
}

// A site older than the count sends none: its calls had no pulses counted.
TEST(CallJson, ACallWithoutMeteringPulsesHadNone)
{
    json call = calls::callJson(sampleCall("2026-12-14T09:31:05Z", "1", "2"));
    call.erase("metering_pulses");
    const auto read = calls::sentCalls({{"calls", {call}}});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].call.meteringPulses, 0);
}

TEST(CallJson, AnUnansweredCallHasNoClear)
{
    json call = calls::callJson(sampleCall("2026-12-14T09:31:05Z", "1", "2", false));
    const auto read = calls::sentCalls({{"calls", {call}}});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FALSE(read[0].call.answer);
    EXPECT_FALSE(read[0].call.clear);
    EXPECT_EQ(calls::callJson(read[0])["answered"], false);
}

struct BadCall
{
    const char *name;
    const char *member;
    json value;
    const char *message;
};

class BadCalls : public ::testing::TestWithParam<BadCall>
{
};

TEST_P(BadCalls, AreRefusedNamingTheMember)
{
    json good = calls::callJson(sampleCall("2026-12-14T09:31:05Z", "1", "2"));
    json bad = good;
    if (GetParam().value.is_discarded())
        bad.erase(GetParam().member);
    else
        bad[GetParam().member] = GetParam().value;
    try {
        calls::sentCalls({{"calls", {good, bad}}});
        FAIL() << "taken";
    } catch (const CallJsonError &error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Members, BadCalls,
    ::testing::Values(
        BadCall{"NoId", "id", json::value_t::discarded, "calls[1].id: required member is missing"},
        BadCall{"TextId", "id", "12",
                "calls[1].id: must be an integer from 0 to 9223372036854775807"},
        BadCall{"NegativeId", "id", -1,
                "calls[1].id: must be an integer from 0 to 9223372036854775807"},
        BadCall{"Channel31", "channel", 31, "calls[1].channel: must be an integer from 1 to 30"},
        BadCall{"Direction", "direction", "both",
                "calls[1].direction: incoming or outgoing, not both"},
        BadCall{"Start", "start", "yesterday",
                "calls[1].start: not a UTC time such as 2026-12-14T09:31:05.120Z"},
        BadCall{"NumberAsNumber", "ani", 8133, "calls[1].ani: must be a string"},
        BadCall{"Restricted", "ani_restricted", 1,
                "calls[1].ani_restricted: must be true or false"},
        BadCall{"Duration", "duration", -1, "calls[1].duration: must be a number from 0 to 1e+09"},
        BadCall{"NegativePulses", "metering_pulses", -2,
                "calls[1].metering_pulses: must be an integer from 0 to 2147483647"},
        BadCall{"Hash", "recording_sha256", "ABC",
                "calls[1].recording_sha256: not 64 lowercase hexadecimal digits"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CallJson, ABodyWithoutAListOfCallsIsRefused)
{
    for (const json &body : {json::array(), json{{"calls", 1}}, json{{"other", json::array()}}})
        EXPECT_THROW(calls::sentCalls(body), CallJsonError) << body;
    EXPECT_THROW(calls::sentCalls({{"calls", {1}}}), CallJsonError);
}

TEST(CallJson, AtMostAThousandCallsGoInOneRequest)
{
    const json call = calls::callJson(sampleCall("2026-12-14T09:31:05Z", "1", "2"));
    EXPECT_EQ(calls::sentCalls({{"calls", json::array_t(1000, call)}}).size(), 1000u);
    EXPECT_THROW(calls::sentCalls({{"calls", json::array_t(1001, call)}}), CallJsonError);
}

} // namespace
