// SPDX-License-Identifier: Apache-2.0
#include "e1archive/options.h"
#include "e1calls/options.h"
#include "e1decode/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>

namespace {

// A program's table of options, its --help text and what its parser says of
// a command line.
struct Program
{
    std::string name;
    std::function<std::vector<optiontable::Listing>()> options;
    std::function<std::string()> usage;
    std::function<std::string(const std::vector<std::string> &)> error;
};

template <typename Parse>
std::function<std::string(const std::vector<std::string> &)> errorOf(Parse parse)
{
    return [parse](const std::vector<std::string> &arguments) { return parse(arguments).error; };
}

const Program kPrograms[] = {
    {"e1decode", e1decode::optionListings, e1decode::usage, errorOf(e1decode::parseOptions)},
    {"e1calls", e1calls::optionListings, e1calls::usage, errorOf(e1calls::parseOptions)},
    {"e1archive", e1archive::optionListings, e1archive::usage, errorOf(e1archive::parseOptions)},
};

void PrintTo(const Program &program, std::ostream *out)
{
    *out << program.name;
}

// A word no program takes as an option.
constexpr const char *kNoOption = "--no-such-option";

class ProgramOptions : public ::testing::TestWithParam<Program>
{
};

// Whether --help names the option where options are named: at the start of
// a line, or after another option on a line they share ("--from T, --to T").
bool listsOption(const std::string &help, const optiontable::Listing &option)
{
    const std::string label =
        option.argument.empty() ? option.name : option.name + " " + option.argument;
    for (const char *before : {"\n  ", ", "}) {
        for (const char after : {' ', ',', '\n'}) {
            if (help.find(before + label + after) != std::string::npos)
                return true;
        }
    }
    return false;
}

TEST_P(ProgramOptions, EveryOptionHasItsLineInTheHelp)
{
    std::set<std::string> names;
    for (const optiontable::Listing &option : GetParam().options()) {
        EXPECT_TRUE(names.insert(option.name).second) << option.name << " is in the table twice";
        EXPECT_TRUE(listsOption(GetParam().usage(), option)) << option.name;
    }
}

TEST_P(ProgramOptions, TheHelpNamesNoOptionOutsideTheTable)
{
    std::set<std::string> names;
    for (const optiontable::Listing &option : GetParam().options())
        names.insert(option.name);
    const std::string help = GetParam().usage();
    const std::regex optionName("--[a-z][a-z0-9-]*");
    for (auto word = std::sregex_iterator(help.begin(), help.end(), optionName);
         word != std::sregex_iterator(); ++word)
        EXPECT_TRUE(names.count(word->str())) << word->str();
}

// Every program answers --help and --version without doing anything else.
TEST_P(ProgramOptions, TakesHelpAndVersion)
{
    for (const char *name : {"--help", "--version"}) {
        const auto options = GetParam().options();
        const auto option =
            std::find_if(options.begin(), options.end(),
                         [&](const optiontable::Listing &listed) { return listed.name == name; });
        ASSERT_NE(option, options.end()) << name;
        EXPECT_TRUE(option->endsReading) << name;
    }
}

// An option that takes a value reads the next word, whatever it is; one that
// does not leaves it to be read as an option of its own.
TEST_P(ProgramOptions, TheParserReadsEveryOptionOfTheTable)
{
    const std::string unknown = std::string("unknown option ") + kNoOption;
    for (const optiontable::Listing &option : GetParam().options()) {
        EXPECT_NE(GetParam().error({option.name}), "unknown option " + option.name) << option.name;
        const std::string followed = GetParam().error({option.name, kNoOption});
        if (!option.argument.empty()) {
            EXPECT_EQ(GetParam().error({option.name}).rfind(option.name + " needs ", 0), 0u)
                << option.name;
            EXPECT_NE(followed, unknown) << option.name;
        } else if (option.endsReading) {
            EXPECT_EQ(followed, "") << option.name;
        } else {
            EXPECT_EQ(followed, unknown) << option.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramOptions, ::testing::ValuesIn(kPrograms),
                         [](const auto &info) { return info.param.name; });

} // namespace
