// SPDX-License-Identifier: Apache-2.0
#include "jsonreader/phrases.h"

#include <gtest/gtest.h>

namespace jsonreader {
namespace {

// Every phrase, with the number of values the reader fills in.
struct Phrase
{
    // Printed when a check fails, since a member pointer has no readable form.
    const char *name;
    // A pointer to member, so one entry picks the same phrase out of either language.
    std::string_view Phrases::*text;
    std::size_t values;
};

// A phrase added to Phrases needs an entry here with its count of {} places.
constexpr Phrase kEvery[] = {
    {"notJson", &Phrases::notJson, 2},
    {"nestedTooDeep", &Phrases::nestedTooDeep, 1},
    {"numberTooLarge", &Phrases::numberTooLarge, 1},
    {"repeatedMember", &Phrases::repeatedMember, 1},
    {"unknownMember", &Phrases::unknownMember, 1},
    {"missingMember", &Phrases::missingMember, 0},
    {"notObject", &Phrases::notObject, 0},
    {"notList", &Phrases::notList, 0},
    {"notText", &Phrases::notText, 0},
    {"notBoolean", &Phrases::notBoolean, 0},
    {"notInteger", &Phrases::notInteger, 0},
    {"integerOutOfRange", &Phrases::integerOutOfRange, 2},
    {"numberOutOfRange", &Phrases::numberOutOfRange, 2},
    {"fileMissing", &Phrases::fileMissing, 0},
    {"fileNotOpened", &Phrases::fileNotOpened, 0},
    {"fileNotRead", &Phrases::fileNotRead, 0},
    {"fileIsFolder", &Phrases::fileIsFolder, 0},
    {"fileIsFifo", &Phrases::fileIsFifo, 0},
    {"fileIsDevice", &Phrases::fileIsDevice, 0},
    {"fileNotRegular", &Phrases::fileNotRegular, 0},
    {"fileTooLarge", &Phrases::fileTooLarge, 1},
};

// Counts the {} places. The search resumes two characters on, past the pair just found, so
// \"{}{}\" gives 2.
std::size_t slotsIn(std::string_view text)
{
    std::size_t slots = 0;
    for (std::size_t at = text.find("{}"); at != std::string_view::npos;
         at = text.find("{}", at + 2))
        ++slots;
    return slots;
}

// Works as long as Phrases holds nothing but string_views: its size is then the number of phrases
// times the size of one. A phrase added there without an entry above makes the two sides differ.
TEST(Phrases, TheListAboveHoldsEveryPhrase)
{
    EXPECT_EQ(sizeof(Phrases), std::size(kEvery) * sizeof(std::string_view));
}

// A translation with a {} too few or too many would lose a value or leave a place unfilled, so
// both languages are held to the same count.
TEST(Phrases, EachLanguageSaysEveryPhraseWithItsValues)
{
    for (const Phrases *language : {&kPortuguese, &kEnglish}) {
        for (const Phrase &phrase : kEvery) {
            const std::string_view text = language->*phrase.text;
            EXPECT_FALSE(text.empty()) << phrase.name;
            EXPECT_EQ(slotsIn(text), phrase.values) << phrase.name << ": " << text;
        }
    }
}

} // namespace
} // namespace jsonreader
