// SPDX-License-Identifier: Apache-2.0
// The archive's service as systemd starts it: its command line, its
// variables expanded from the unit's defaults and the configuration file's
// lines, read by e1archive's own options.
#include "options.h"

#include "filebytes.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The unit's lines that start with the key, the key taken off.
std::vector<std::string> unitValues(const std::string &key)
{
    std::vector<std::string> values;
    std::istringstream in(fileBytes(ARCHIVE_UNIT_PATH));
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key + "="))
            values.push_back(line.substr(key.size() + 1));
    return values;
}

// The arguments of the unit's command, as systemd makes them: ${NAME} a
// word of its own, the variable's value as one argument, empty or not;
// the unit's defaults, then the configuration file's values.
std::vector<std::string> unitArguments(const std::map<std::string, std::string> &file)
{
    std::map<std::string, std::string> values;
    for (std::string assignment : unitValues("Environment")) {
        if (assignment.size() >= 2 && assignment.front() == '"' && assignment.back() == '"')
            assignment = assignment.substr(1, assignment.size() - 2);
        const auto equals = assignment.find('=');
        values[assignment.substr(0, equals)] = assignment.substr(equals + 1);
    }
    for (const auto &[name, value] : file)
        values[name] = value;
    std::vector<std::string> arguments;
    std::istringstream words(unitValues("ExecStart").at(0));
    std::string program;
    words >> program;
    for (std::string word; words >> word;)
        arguments.push_back(word.starts_with("${") && word.ends_with("}")
                                ? values.at(word.substr(2, word.size() - 3))
                                : word);
    return arguments;
}

TEST(ArchiveUnit, TrustsNoProxyUnlessItsConfigurationNamesOne)
{
    const auto parsed = e1archive::parseOptions(unitArguments({}));
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.mode, e1archive::Options::Mode::Serve);
    EXPECT_EQ(parsed.options.database, "host=/run/postgresql dbname=e1archive");
    EXPECT_EQ(parsed.options.host, "127.0.0.1");
    EXPECT_EQ(parsed.options.port, 8080);
    EXPECT_EQ(parsed.options.trustedProxy, "");
    EXPECT_FALSE(parsed.options.recordingsKey);
    EXPECT_TRUE(parsed.options.oldRecordingsKeys.empty());
}

TEST(ArchiveUnit, EncryptsWithTheKeysItsConfigurationNames)
{
    const auto parsed = e1archive::parseOptions(
        unitArguments({{"RECORDINGS_KEY", "/etc/e1logger/recordings.key"},
                       {"OLD_RECORDINGS_KEY", "/etc/e1logger/recordings-2026.key"}}));
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.recordingsKey, "/etc/e1logger/recordings.key");
    EXPECT_EQ(parsed.options.oldRecordingsKeys,
              std::vector<std::filesystem::path>{"/etc/e1logger/recordings-2026.key"});
}

TEST(ArchiveUnit, TrustsTheProxyItsConfigurationNames)
{
    const auto parsed = e1archive::parseOptions(
        unitArguments({{"TRUSTED_PROXY", "127.0.0.1"}, {"LISTEN", "127.0.0.1:8181"}}));
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.trustedProxy, "127.0.0.1");
    EXPECT_EQ(parsed.options.port, 8181);
}

} // namespace
