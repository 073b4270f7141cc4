// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include "casenames.h"

#include <gtest/gtest.h>

namespace {

using e1archive::Options;
using e1archive::parseOptions;

// No option asks for serving as such: a line that names none of the one-off commands, such as
// --add-user, comes out as Mode::Serve. The test gives values that differ from the defaults
// checked further down, so a field left at its default would fail here.
TEST(E1archiveOptions, ServingTakesTheDatabaseTheAddressAndTheRecordings)
{
    // Each value is one argument, as a shell passes it after quoting, so the database's string
    // keeps its space and its equals signs and comes back whole.
    const auto parsed = parseOptions({"--database", "host=/run/postgresql dbname=e1archive",
                                      "--listen", "0.0.0.0:9000", "--recordings", "/srv/rec",
                                      "--session-idle", "15", "--trusted-proxy", "127.0.0.1"});
    // ASSERT rather than EXPECT: a refused line stops the test with its reason shown, and the
    // fields below are read only from a line that was accepted.
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.mode, Options::Mode::Serve);
    EXPECT_EQ(parsed.options.database, "host=/run/postgresql dbname=e1archive");
    EXPECT_EQ(parsed.options.host, "0.0.0.0");
    EXPECT_EQ(parsed.options.port, 9000);
    EXPECT_EQ(parsed.options.recordings, "/srv/rec");
    // The bare 15 counts minutes; the comparison is between durations, so a parser taking it as
    // seconds would fail.
    EXPECT_EQ(parsed.options.sessionIdle, std::chrono::minutes(15));
    EXPECT_EQ(parsed.options.trustedProxy, "127.0.0.1");
}

TEST(E1archiveOptions, RecordingsMayBeInAnObjectStore)
{
    const auto parsed =
        parseOptions({"--database", "dbname=a", "--recordings", "s3://e1-archive/site-recordings",
                      "--s3-endpoint", "https://s3.example.net/", "--s3-credentials", "/etc/s3",
                      "--s3-region", "sa-east-1"});
    ASSERT_EQ(parsed.error, "");
    ASSERT_TRUE(parsed.options.objectStore);
    EXPECT_EQ(parsed.options.objectStore->bucket, "e1-archive");
    EXPECT_EQ(parsed.options.objectStore->prefix, "site-recordings/");
    EXPECT_EQ(parsed.options.objectStore->endpoint, "https://s3.example.net");
    EXPECT_EQ(parsed.options.objectStore->region, "sa-east-1");
    EXPECT_EQ(parsed.options.s3Credentials, "/etc/s3");
    // Recordings served from the store leave the folder empty, so here just one of the two places
    // is set.
    EXPECT_TRUE(parsed.options.recordings.empty());

    // A move sets both places: --recordings stays the folder the files leave, and objectStore is
    // where they go, filled from --move-recordings-to instead of --recordings.
    const auto moving = parseOptions({"--database", "dbname=a", "--recordings", "/srv/rec",
                                      "--move-recordings-to", "s3://e1-archive", "--s3-endpoint",
                                      "http://127.0.0.1:8081", "--s3-credentials", "/etc/s3"});
    ASSERT_EQ(moving.error, "");
    EXPECT_EQ(moving.options.mode, Options::Mode::MoveRecordings);
    EXPECT_EQ(moving.options.recordings, "/srv/rec");
    ASSERT_TRUE(moving.options.objectStore);
    // A bucket with no path gives an empty prefix, not a lone slash; the region, not named on this
    // line, falls back to us-east-1.
    EXPECT_EQ(moving.options.objectStore->prefix, "");
    EXPECT_EQ(moving.options.objectStore->region, "us-east-1");
}

// Just the two options that serving requires are given, so the address, the port and the idle time
// are the parser's own defaults.
TEST(E1archiveOptions, TheServerListensOnLoopbackByDefault)
{
    const auto parsed = parseOptions({"--database", "dbname=a", "--recordings", "r"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.host, "127.0.0.1");
    EXPECT_EQ(parsed.options.port, 8080);
    EXPECT_EQ(parsed.options.sessionIdle, std::chrono::minutes(30));
}

// No proxy is trusted unless one is named; an empty one is none, as the
// service passes it when its configuration names none.
TEST(E1archiveOptions, NoProxyIsTrustedUnlessOneIsNamed)
{
    // The vector type is spelled out for both lists because a range-for cannot deduce the element
    // type from nested braces alone.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"--database", "dbname=a", "--recordings", "r"},
          std::vector<std::string>{"--database", "dbname=a", "--recordings", "r", "--trusted-proxy",
                                   ""}}) {
        const auto parsed = parseOptions(arguments);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.trustedProxy, "");
    }
    // An IPv6 address is taken as well, and kept as it was written, without brackets.
    EXPECT_EQ(
        parseOptions({"--database", "dbname=a", "--recordings", "r", "--trusted-proxy", "::1"})
            .options.trustedProxy,
        "::1");
}

// Adding a user needs the database but no --recordings. The value of --add-user lands in name, and
// the word admin becomes a value of the Role enumeration.
TEST(E1archiveOptions, AUserIsAddedWithARole)
{
    const auto parsed =
        parseOptions({"--database", "dbname=a", "--add-user", "ana", "--role", "admin"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.mode, Options::Mode::AddUser);
    EXPECT_EQ(parsed.options.name, "ana");
    EXPECT_EQ(parsed.options.role, archive::Role::Admin);
}

// A command line to be refused, with the exact message it must give.
struct BadLine
{
    std::vector<std::string> arguments;
    // Points to a string literal, which lives as long as the program, so copies of the struct may
    // share it.
    const char *error;
};

class BadCommandLines : public ::testing::TestWithParam<BadLine>
{
};

// The message is compared whole, value quoted in it included, so a change of wording in
// parseOptions has to be made in the table below too.
TEST_P(BadCommandLines, AreRefusedWithAReason)
{
    EXPECT_EQ(parseOptions(GetParam().arguments).error, GetParam().error);
}

// Values often sit next to a limit: port 65536 is one past the largest, an idle time of 0 is one
// under the least, and the bucket a1b has the shortest length allowed, so that line is refused for
// moving from a store and not for its name. Order counts too: the line with --password also lacks
// --recordings, yet the unknown option is what gets reported.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadCommandLines,
    ::testing::Values(
        BadLine{{"--recordings", "r"}, "--database is needed"},
        BadLine{{"--database", "dbname=a"}, "--recordings is needed to serve"},
        BadLine{{"--database"}, "--database needs a value"},
        BadLine{{"--database", "dbname=a", "--add-user", "ana"},
                "--add-user needs --role, and --role goes with --add-user only"},
        BadLine{{"--database", "dbname=a", "--add-site", "x", "--role", "admin"},
                "--add-user needs --role, and --role goes with --add-user only"},
        BadLine{{"--database", "dbname=a", "--add-user", "ana", "--role", "root"},
                "--role is viewer, auditor or admin, not root"},
        BadLine{{"--database", "dbname=a", "--add-site", "x", "--remove-user", "y"},
                "--add-user, --remove-user, --add-site, --add-scraper, --site-retention, "
                "--apply-retention, --delete-number, --deletion-report, --hold, --release-hold, "
                "--verify-audit, --make-key, --encrypt-recordings and --move-recordings-to go one "
                "at a time"},
        BadLine{{"--database", "dbname=a", "--add-scraper", "p", "--add-site", "y"},
                "--add-user, --remove-user, --add-site, --add-scraper, --site-retention, "
                "--apply-retention, --delete-number, --deletion-report, --hold, --release-hold, "
                "--verify-audit, --make-key, --encrypt-recordings and --move-recordings-to go one "
                "at a time"},
        BadLine{{"--database", "dbname=a", "--recordings", "r", "--listen", "8080"},
                "--listen takes HOST:PORT, such as 127.0.0.1:8080, not 8080"},
        BadLine{{"--database", "dbname=a", "--recordings", "r", "--listen", "h:65536"},
                "--listen takes HOST:PORT, such as 127.0.0.1:8080, not h:65536"},
        BadLine{{"--database", "dbname=a", "--recordings", "r", "--session-idle", "0"},
                "--session-idle takes minutes, 1 to 10080, not 0"},
        BadLine{{"--database", "dbname=a", "--recordings", "r", "--trusted-proxy", "nginx"},
                "--trusted-proxy takes the proxy's address, such as 127.0.0.1, or nothing for "
                "none, not nginx"},
        BadLine{{"--database", "dbname=a", "--recordings", "s3://bucket/p"},
                "an object store needs --s3-endpoint and --s3-credentials"},
        BadLine{{"--database", "dbname=a", "--recordings", "s3://Bucket_1/p", "--s3-endpoint",
                 "http://h", "--s3-credentials", "f"},
                "an object store's bucket is 3 to 63 of a-z, 0-9, '.' and '-', not Bucket_1"},
        BadLine{{"--database", "dbname=a", "--recordings", "s3://bucket/a b", "--s3-endpoint",
                 "http://h", "--s3-credentials", "f"},
                "a prefix in the object store is letters, digits and . _ - / (no // nor ..), "
                "not a b"},
        BadLine{{"--database", "dbname=a", "--recordings", "s3://bucket/p", "--s3-endpoint",
                 "ftp://h", "--s3-credentials", "f"},
                "--s3-endpoint takes the store's http:// or https:// address, such as "
                "https://s3.example.net or http://127.0.0.1:8081, not ftp://h"},
        BadLine{{"--database", "dbname=a", "--recordings", "r", "--s3-endpoint", "http://h"},
                "--s3-endpoint, --s3-credentials and --s3-region go with an object store only "
                "(--recordings s3://BUCKET/PREFIX, --move-recordings-to)"},
        BadLine{{"--database", "dbname=a", "--recordings", "s3://bucket/p", "--s3-endpoint",
                 "http://h", "--s3-credentials", "f", "--s3-region", "US East"},
                "--s3-region takes a region's name, such as us-east-1, not US East"},
        BadLine{{"--database", "dbname=a", "--move-recordings-to", "s3://bucket/p", "--s3-endpoint",
                 "http://h", "--s3-credentials", "f"},
                "--recordings is needed with --move-recordings-to, the folder they leave"},
        BadLine{{"--database", "dbname=a", "--recordings", "s3://a1b/p", "--move-recordings-to",
                 "s3://bucket/p", "--s3-endpoint", "http://h", "--s3-credentials", "f"},
                "--move-recordings-to moves from a folder: --recordings names the folder"},
        BadLine{{"--database", "dbname=a", "--recordings", "r", "--move-recordings-to",
                 "/srv/elsewhere", "--s3-endpoint", "http://h", "--s3-credentials", "f"},
                "--move-recordings-to takes s3://BUCKET/PREFIX, not /srv/elsewhere"},
        BadLine{{"--database", "dbname=a", "--password", "x"}, "unknown option --password"},
        BadLine{{"--database", "dbname=a", "extra"}, "unexpected argument extra"}),
    [](const auto &info) {
        // GoogleTest needs a distinct name for each case, and some messages repeat: the lines at
        // index 3 and 4 both give the one about --role, so the index is added to tell them apart.
        return wordsName(info.param.error) + "_" + std::to_string(info.index);
    });

} // namespace
