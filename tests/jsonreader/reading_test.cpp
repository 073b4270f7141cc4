// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "jsonreader/document.h"
#include "jsonreader/jsonerror.h"
#include "jsonreader/jsonnode.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace jsonreader {
namespace {

// What a user takes from a document's root once it is read.
using Reading = std::function<void(const JsonNode &root)>;

// The message the reader gives for text read as reading takes it, or "accepted".
std::string problemOf(const std::string &text, const Reading &reading, const Phrases &phrases)
{
    // The try covers parsing and reading alike, so a refusal from either comes back as its
    // message. Other exceptions pass through and fail the test.
    try {
        // Kept in a named variable so that the document lasts for as long as reading uses the
        // node.
        const nlohmann::json document = readJson(text, phrases);
        reading(JsonNode(document, phrases));
        return "accepted";
    } catch (const JsonError &error) {
        return error.what();
    }
}

// For texts that readJson must refuse by itself. If it took one, the result would be \"accepted\"
// and the comparison would fail.
void nothing(const JsonNode &) {}

// Gives balanced brackets, so depth is the only thing that can be wrong: nested(2) is \"[[]]\".
std::string nested(std::size_t levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

// One document, the way it is read, and the full message expected in each language, path included.
struct Refusal
{
    const char *name;
    // A std::string because some texts are built at run time, such as the number with 400 zeros.
    std::string text;
    Reading reading;
    std::string portuguese;
    std::string english;
};

class ReadingRefusal : public ::testing::TestWithParam<Refusal>
{
};

// Reads the text once for each language. The place named is the same in both; only the wording
// changes.
TEST_P(ReadingRefusal, NamesThePlaceAndTheReasonInTheReadersLanguage)
{
    const Refusal &refusal = GetParam();
    EXPECT_EQ(problemOf(refusal.text, refusal.reading, kPortuguese), refusal.portuguese);
    EXPECT_EQ(problemOf(refusal.text, refusal.reading, kEnglish), refusal.english);
}

// The cases with nothing as their reading fail while the text is parsed; the others parse and fail
// in a getter. In SyntaxError the second line has two spaces, \"b\" in columns 3 to 5 and a space,
// so the unexpected 2 is at column 7. The overlong number is cut after 40 characters, a 1 and 39
// zeros. 18446744073709551615 would be -1 as a signed 64-bit value and so fall within -1 to 10,
// which is why it must be compared as unsigned.
INSTANTIATE_TEST_SUITE_P(
    Documents, ReadingRefusal,
    ::testing::Values(
        Refusal{"RepeatedMember", R"({"calls": [{"channel": 1, "channel": 2}]})", nothing,
                "calls[0]: membro repetido \"channel\"", "calls[0]: repeated member \"channel\""},
        Refusal{"RepeatedMemberAtTheRoot", R"({"a": 1, "a": 1})", nothing, "membro repetido \"a\"",
                "repeated member \"a\""},
        Refusal{"NestedTooDeep", nested(kMaxJsonDepth + 1), nothing,
                "JSON aninhado em mais de 100 níveis", "JSON nested more than 100 levels deep"},
        Refusal{"NumberTooLarge", R"({"a": [1, -1e400]})", nothing,
                "a[1]: o número -1e400 é grande demais", "a[1]: the number -1e400 is too large"},
        Refusal{"NumberTooLargeIsShortened", "[1" + std::string(400, '0') + "]", nothing,
                "[0]: o número 1" + std::string(39, '0') + "... é grande demais",
                "[0]: the number 1" + std::string(39, '0') + "... is too large"},
        Refusal{"SyntaxError", "{\"a\": 1,\n  \"b\" 2}", nothing,
                "JSON inválido na linha 2, coluna 7", "not valid JSON at line 2, column 7"},
        Refusal{"NoText", "", nothing, "JSON inválido na linha 1, coluna 1",
                "not valid JSON at line 1, column 1"},
        Refusal{"NotAnObject", "[]", [](const JsonNode &root) { root.expectObject(); },
                "deve ser um objeto", "must be an object"},
        Refusal{"UnknownMember", R"({"a": {"c": 1, "b": 2}})",
                [](const JsonNode &root) { root.member("a").allowMembers({"c"}); },
                "a: membro desconhecido \"b\"", "a: unknown member \"b\""},
        Refusal{"MissingMember", R"({"a": {}})",
                [](const JsonNode &root) { root.member("a").member("b"); },
                "a.b: membro obrigatório ausente", "a.b: required member is missing"},
        Refusal{"NotAList", R"({"a": {}})", [](const JsonNode &root) { root.member("a").size(); },
                "a: deve ser uma lista", "a: must be a list"},
        Refusal{"NotAText", R"({"a": [5]})",
                [](const JsonNode &root) { root.member("a").item(0).text(); },
                "a[0]: deve ser um texto", "a[0]: must be a string"},
        Refusal{"NotABoolean", R"({"a": "yes"})",
                [](const JsonNode &root) { root.member("a").boolean(); },
                "a: deve ser true ou false", "a: must be true or false"},
        Refusal{"IntegerOutOfRange", R"({"calls": [{"channel": 31}]})",
                [](const JsonNode &root) {
                    // Each step adds to the path, giving calls, then calls[0], then
                    // calls[0].channel. The value 31 is one past the upper bound.
                    root.member("calls").item(0).member("channel").integer(1, 30);
                },
                "calls[0].channel: deve ser um inteiro de 1 a 30",
                "calls[0].channel: must be an integer from 1 to 30"},
        Refusal{"FractionForAnInteger", R"({"a": 1.5})",
                [](const JsonNode &root) { root.member("a").integer(1, 30); },
                "a: deve ser um inteiro de 1 a 30", "a: must be an integer from 1 to 30"},
        Refusal{"UnsignedBeyondTheRange", R"({"a": 18446744073709551615})",
                [](const JsonNode &root) { root.member("a").integer(-1, 10); },
                "a: deve ser um inteiro de -1 a 10", "a: must be an integer from -1 to 10"},
        Refusal{"BeyondSixteenBits", R"({"a": 40000})",
                [](const JsonNode &root) { root.member("a").int16(); },
                "a: deve ser um inteiro de -32768 a 32767",
                "a: must be an integer from -32768 to 32767"},
        Refusal{"NumberOutOfRange", R"({"a": -1})",
                [](const JsonNode &root) { root.member("a").number(0, 1e6); },
                "a: deve ser um número de 0 a 1e+06", "a: must be a number from 0 to 1e+06"},
        Refusal{"TextForANumber", R"({"a": "1"})",
                [](const JsonNode &root) { root.member("a").number(0.05, 1); },
                "a: deve ser um número de 0.05 a 1", "a: must be a number from 0.05 to 1"},
        Refusal{"TextForASeed", R"({"a": "x"})",
                [](const JsonNode &root) { root.member("a").seed(); }, "a: deve ser um inteiro",
                "a: must be an integer"},
        Refusal{"KeyAtFault", R"({"a": {"x1": 0}})",
                [](const JsonNode &root) { root.member("a").failKey("x1", "?"); }, "a[\"x1\"]: ?",
                "a[\"x1\"]: ?"}),
    byName);

// The other side of the NestedTooDeep case: exactly kMaxJsonDepth levels pass and one more is
// refused.
TEST(Reading, NestingUpToTheLimitIsRead)
{
    EXPECT_EQ(problemOf(nested(kMaxJsonDepth), nothing, kEnglish), "accepted");
}

TEST(Reading, GettersGiveTheValues)
{
    const nlohmann::json document = readJson(
        R"({"n": 7, "x": 0.5, "t": "Jo\u00e3o", "b": false, "s": -1, "l": [1, -32768]})", kEnglish);
    const JsonNode root(document, kEnglish);
    EXPECT_TRUE(root.isObject());
    EXPECT_TRUE(root.has("n"));
    // has() answers false for an absent member, where member() refuses the document.
    EXPECT_FALSE(root.has("m"));
    // Equal bounds show that both ends of the range are included.
    EXPECT_EQ(root.member("n").integer(7, 7), 7);
    // A number written without a fraction is accepted where a floating-point value is asked for.
    EXPECT_EQ(root.member("n").number(0, 10), 7.0);
    EXPECT_EQ(root.member("x").number(0.5, 0.5), 0.5);
    EXPECT_EQ(root.member("t").text(), "João");
    EXPECT_FALSE(root.member("b").boolean());
    // A negative seed is accepted and wraps, so -1 becomes the largest 64-bit value.
    EXPECT_EQ(root.member("s").seed(), std::numeric_limits<std::uint64_t>::max());
    const JsonNode list = root.member("l");
    ASSERT_EQ(list.size(), 2u);
    // The lowest value 16 bits can hold; the refusal above has 40000 beyond the upper end.
    EXPECT_EQ(list.item(1).int16(), -32768);
    // A node taken through the variable list still knows its path from the root.
    EXPECT_EQ(list.item(1).path(), "l[1]");
}

} // namespace
} // namespace jsonreader
