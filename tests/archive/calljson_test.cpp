// SPDX-License-Identifier: Apache-2.0
#include "calljson/calljson.h"

#include "everycolumn.h"
#include "samplecalls.h"

#include "callstore/columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using calls::CallJsonError;
using nlohmann::json;

// Checks the JSON in which sites send their calls, in both directions: callJson() writes a call,
// sentCalls() reads a parsed body and readSentCalls() its text. Some tests compare fixed samples
// and exact error messages; others walk calls::kColumns, so a column added there is checked for
// being written, read back and refused by name without a new test. Errors name the place as
// calls[index].member, which is why many cases put a good call before the bad one.
TEST(CallJson, ACallIsTheStoresColumns)
{
    calls::StoredCall stored = sampleCall("2026-12-14T09:31:05.120Z", "8133334444", "8132221111");
    stored.site = "Recife";
    stored.recordingSha256 = std::string(64, 'c');
    // The id is the start in microseconds since 1970: 2026-12-14T09:31:05.120Z is 1797240665.12
    // seconds. The hash of 64 c's and the site are the values set above; a recording that was not
    // removed is written as null, not left out.
    const json expected = json::parse(R"({
        "id": 1797240665120000, "site": "Recife", "board": 1, "port": 3, "channel": 7,
        "direction": "incoming", "start": "2026-12-14T09:31:05.120Z",
        "answer": "2026-12-14T09:31:10.120Z", "end": "2026-12-14T09:31:23.465Z",
        "duration": 12.345, "ani": "8133334444", "ani_restricted": false,
        "dnis": "8132221111", "category": 1, "result": 1, "answered": true,
        "recording": "20261214T093105-ch07-incoming.wav",
        "recording_sha256": "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
        "recording_removed": null, "metering_pulses": 0, "variant": "br"})");
    EXPECT_EQ(calls::callJson(stored), expected);
}

TEST(CallJson, ACallSentReadsBackAsItWasWritten)
{
    calls::StoredCall stored = sampleCall("2026-12-14T09:31:05.120Z", "8133334444", "8132221111");
    stored.recordingSha256 = std::string(64, 'c');
    stored.recordingRemoved = *calls::parseUtc("2026-12-20T01:02:03Z");
    // Not 0, the value that a call without this member gets, so a count lost on the way would
    // show.
    stored.call.meteringPulses = 2;
    const auto read = calls::sentCalls({{"calls", {calls::callJson(stored)}}});
    ASSERT_EQ(read.size(), 1u);
    // Compared as JSON, which covers each member written. The site is left unset above because it
    // is not read from the call.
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

// A site older than the variants sends none: its calls' signals were
// numbered as Brazil's.
TEST(CallJson, ACallWithoutItsVariantIsBrazils)
{
    auto sent = sampleCall("2026-12-14T09:31:05Z", "1", "2");
    // A variant other than the default, to show first that one that is sent is kept; only then is
    // the member erased.
    sent.call.variant = "mx";
    json call = calls::callJson(sent);
    EXPECT_EQ(call["variant"], "mx");
    EXPECT_EQ(calls::sentCalls({{"calls", {call}}})[0].call.variant, "mx");
    call.erase("variant");
    const auto read = calls::sentCalls({{"calls", {call}}});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].call.variant, "br");
}

TEST(CallJson, AnUnansweredCallHasNoClear)
{
    // The last argument makes the call unanswered.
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
    // A discarded value is a mark to remove the member, as null would be a value that can be sent.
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
    // erase() takes the member out altogether; any other value, of whatever type, replaces the
    // good one.
    if (GetParam().value.is_discarded())
        bad.erase(GetParam().member);
    else
        bad[GetParam().member] = GetParam().value;
    try {
        // The bad call is second, so the message must count to calls[1] and not merely name the
        // member.
        calls::sentCalls({{"calls", {good, bad}}});
        FAIL() << "taken";
    } catch (const CallJsonError &error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

// The cases take a missing member, a wrong type and a value just out of range in turn: channel 31
// is one past the last, and "12" is refused as an id though its text is a number.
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
                "calls[1].recording_sha256: not 64 lowercase hexadecimal digits"},
        BadCall{"UnknownVariant", "variant", "pt",
                "calls[1].variant: one of br, itu, ar, mx, cn, co, ve, ec, ph, cz, not pt"},
        BadCall{"VariantAsNumber", "variant", 55, "calls[1].variant: must be a string"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CallJson, ABodyWithoutAListOfCallsIsRefused)
{
    // An array in place of the object, a calls member that is no list, and an object without
    // calls.
    for (const json &body : {json::array(), json{{"calls", 1}}, json{{"other", json::array()}}})
        EXPECT_THROW(calls::sentCalls(body), CallJsonError) << body;
    // Here the list is there, but its element is a number and not a call.
    EXPECT_THROW(calls::sentCalls({{"calls", {1}}}), CallJsonError);
}

TEST(CallJson, AtMostAThousandCallsGoInOneRequest)
{
    const json call = calls::callJson(sampleCall("2026-12-14T09:31:05Z", "1", "2"));
    // The limit is inclusive: 1000 calls pass and 1001 are refused.
    EXPECT_EQ(calls::sentCalls({{"calls", json::array_t(1000, call)}}).size(), 1000u);
    EXPECT_THROW(calls::sentCalls({{"calls", json::array_t(1001, call)}}), CallJsonError);
}

// True for the columns that are taken from a sent call. A column can be in the JSON and still not
// be read from it, so this is narrower than the test against InJson::No below.
bool readFromJson(const calls::Column &column)
{
    return column.json == calls::InJson::Required || column.json == calls::InJson::Optional;
}

TEST(CallJson, HasAMemberForEachColumnOfTheJson)
{
    const json call = calls::callJson(calls::test::callOfEveryColumn());
    std::vector<std::string> members;
    // A json object keeps its members sorted by name, so this list comes out in order; the columns
    // follow the table's order and must be sorted before the two can be compared.
    for (const auto &[name, value] : call.items())
        members.push_back(name);
    std::vector<std::string> columns;
    for (const calls::Column &column : calls::kColumns)
        if (column.json != calls::InJson::No)
            columns.push_back(column.name);
    std::ranges::sort(columns);
    EXPECT_EQ(members, columns);
}

TEST(CallJson, EveryMemberReadReadsBackAsItWasWritten)
{
    const calls::StoredCall sent = calls::test::callOfEveryColumn();
    // No column of the sample may equal that of an empty call. Otherwise a member that was never
    // read would keep its default and still pass the comparison below.
    ASSERT_EQ(calls::test::columnsAlike(sent, calls::StoredCall()), std::vector<std::string>());
    // Goes through text, not a json value, so that writing and parsing are checked as well.
    const auto read = calls::readSentCalls(calls::callsJson({sent}).dump());
    ASSERT_EQ(read.size(), 1u);
    // The site is the token's, not the call's.
    calls::StoredCall expected = sent;
    expected.site.clear();
    EXPECT_EQ(calls::test::columnsChanged(expected, read[0]), std::vector<std::string>());
}

// Each member read is read: given a value of no column's type, it is refused
// by its name.
TEST(CallJson, EveryMemberReadIsRefusedNamedWhenItIsNoValueOfItsColumn)
{
    for (const calls::Column &column : calls::kColumns) {
        if (!readFromJson(column))
            continue;
        // Built afresh for each column, so that just one member is wrong at a time.
        json call = calls::callJson(calls::test::callOfEveryColumn());
        // An object fits no column, whether it holds text, a number, a time or a truth value.
        call[column.name] = json::object();
        try {
            calls::sentCalls({{"calls", {call}}});
            // ADD_FAILURE() and not FAIL(), which would return and leave the remaining columns
            // unchecked.
            ADD_FAILURE() << column.name << " taken";
        } catch (const CallJsonError &error) {
            // Only the start is compared, since the rest of the message depends on the column's
            // type. Position 0 makes rfind() match nowhere but at the start.
            EXPECT_EQ(
                std::string(error.what()).rfind(std::string("calls[0].") + column.name + ": ", 0),
                0u)
                << error.what();
        }
    }
}

struct BadBody
{
    const char *name;
    // The call's JSON as callsJson dumps it, `from` replaced by `to`.
    std::string from;
    // Spliced in as text, because a json value can hold neither a repeated member nor a broken
    // document.
    std::string to;
    const char *message;
};

class BadBodies : public ::testing::TestWithParam<BadBody>
{
};

// The body is read with the shared reader's rules, and its English.
TEST_P(BadBodies, AreRefusedByTheSharedReadersRules)
{
    std::string body = calls::callsJson({calls::test::callOfEveryColumn()}).dump();
    const std::size_t at = body.find(GetParam().from);
    // If the sample call changes and `from` is no longer in it, the test stops here and shows the
    // body, instead of replacing at a position that does not exist.
    ASSERT_NE(at, std::string::npos) << body;
    body.replace(at, GetParam().from.size(), GetParam().to);
    try {
        calls::readSentCalls(body);
        FAIL() << "taken: " << body;
    } catch (const CallJsonError &error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

// The body's object, the calls list and the call are three levels already, so 98 brackets make 101
// and pass the limit of 100, while 97 make exactly 100 and are refused only for their type. In
// NotJson the body begins with ten good characters, so the stray brace is at column 11.
INSTANTIATE_TEST_SUITE_P(
    Documents, BadBodies,
    ::testing::Values(
        BadBody{"RepeatedMember", "\"channel\":7", "\"channel\":7,\"channel\":8",
                "calls[0]: repeated member \"channel\""},
        BadBody{"NestedBeyondTheLimit", "\"recording\":\"20261214T093105-ch07-outgoing.wav\"",
                "\"recording\":" + std::string(98, '[') + std::string(98, ']'),
                "JSON nested more than 100 levels deep"},
        BadBody{"NestedUpToTheLimit", "\"recording\":\"20261214T093105-ch07-outgoing.wav\"",
                "\"recording\":" + std::string(97, '[') + std::string(97, ']'),
                "calls[0].recording: must be a string"},
        BadBody{"WrongType", "\"channel\":7", "\"channel\":\"7\"",
                "calls[0].channel: must be an integer from 1 to 30"},
        BadBody{"NumberTooLarge", "\"board\":2", "\"board\":1e400",
                "calls[0].board: the number 1e400 is too large"},
        BadBody{"NotJson", "{\"calls\":[", "{\"calls\":[}", "not valid JSON at line 1, column 11"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
