// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "commandline.h"

#include <gtest/gtest.h>

namespace {

// Feeds argument lists to commandLineAnswer and checks which of two outcomes comes back: a text to
// print, or no answer, which lets the window open. Each row pairs its arguments with the first
// line expected, and the one parameterized test picks its checks by whether that line is empty.
// The rows also pin that help wins over version even when it comes second, and that Qt's own
// options don't hide a later one.
struct CommandLineCase
{
    std::string name;
    std::vector<std::string> arguments;
    // The answer's first line; empty when the window is to open.
    std::string firstLine;
};

class CommandLineAnswer : public testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineAnswer, TellsTheVersionOrUsageOrLetsTheWindowOpen)
{
    const CommandLineCase &c = GetParam();
    const auto answer = commandLineAnswer(c.arguments);
    if (c.firstLine.empty()) {
        EXPECT_FALSE(answer) << *answer;
        return;
    }
    // Ends the test when there is no answer, because the lines below dereference it.
    ASSERT_TRUE(answer);
    // Without a newline, find gives npos and the whole answer is compared, so the ending needs its
    // own check.
    EXPECT_EQ(answer->substr(0, answer->find('\n')), c.firstLine);
    EXPECT_TRUE(answer->ends_with("\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineAnswer,
    testing::Values(
        CommandLineCase{"Version", {"--version"}, "e1logger " E1LOGGER_PROJECT_VERSION},
        CommandLineCase{"Help", {"--help"}, "Usage: e1logger [Qt options]"},
        CommandLineCase{"ShortHelp", {"-h"}, "Usage: e1logger [Qt options]"},
        CommandLineCase{
            "HelpBeforeVersion", {"--version", "--help"}, "Usage: e1logger [Qt options]"},
        CommandLineCase{"VersionAfterQtOptions",
                        {"-platform", "offscreen", "--version"},
                        "e1logger " E1LOGGER_PROJECT_VERSION},
        CommandLineCase{"Nothing", {}, ""},
        CommandLineCase{"QtOptions", {"-platform", "offscreen", "-style", "fusion"}, ""}),
    byName);

} // namespace
