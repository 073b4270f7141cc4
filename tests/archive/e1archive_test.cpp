// SPDX-License-Identifier: Apache-2.0
#include "archive/accounts.h"
#include "archive/schema.h"
#include "archive/scrapers.h"
#include "archive/trafficrows.h"
#include "casenames.h"
#include "shellrun.h"
#include "terminalrun.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs e1archive with the arguments (each quoted for the shell) and `input`
// on its standard input.
ShellRun e1archive(const std::vector<std::string> &arguments, const std::string &input = {})
{
    // printf '%s' passes the input on byte for byte and adds no line end, so the test decides
    // whether there is one: "abcdefghijkl" arrives as twelve bytes and ends there. Input and
    // arguments stand between single quotes, so none of them may hold one.
    std::string command = "printf '%s' '" + input + "' | " E1ARCHIVE_PATH;
    for (const std::string &argument : arguments)
        command += " '" + argument + "'";
    // The redirection belongs to the last command, so e1archive's error messages are in the output
    // too. The status is e1archive's as well, since a pipeline ends with the status of its last
    // command.
    return runShell(command + " 2>&1");
}

// Asks the library, in a transaction of its own, so that the answer comes from the database and
// does not rest on what e1archive said of its work.
bool signsIn(TestDatabase &database, const std::string &user, const std::string &password)
{
    return database.archive()
        .transact([&](pqxx::work &work) { return archive::userWithPassword(work, user, password); })
        .has_value();
}

TEST(E1archive, AddsAUserWithThePasswordFromItsInput)
{
    TestDatabase database;
    const ShellRun run = e1archive(
        {"--database", database.connectionString(), "--add-user", "ana", "--role", "admin"},
        "s3nha-bem-longa\n");
    EXPECT_EQ(run.status, 0) << run.output;
    const auto user = database.archive().transact(
        [](pqxx::work &work) { return archive::userWithPassword(work, "ana", "s3nha-bem-longa"); });
    ASSERT_TRUE(user);
    EXPECT_EQ(user->role, archive::Role::Admin);
    // The name is taken now. The password is long enough (17 characters), so the name alone can be
    // the reason for the refusal.
    const ShellRun again = e1archive(
        {"--database", database.connectionString(), "--add-user", "ana", "--role", "viewer"},
        "outra-senha-longa\n");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.output, "e1archive: there is already a user ana\n");
}

// A password from a pipe: the first line, its characters counted as UTF-8
// code points.
struct PipedPassword
{
    std::string name;
    std::string input;
    // The message, or empty when the user is added with `password`.
    std::string refusal;
    std::string password;
};

class PipedPasswords : public ::testing::TestWithParam<PipedPassword>
{
};

// One body for both outcomes: an empty refusal means that the user must be able to sign in, any
// other one that the message is told and no user is kept.
TEST_P(PipedPasswords, AreTakenFromTwelveCharactersOn)
{
    TestDatabase database;
    const ShellRun run = e1archive(
        {"--database", database.connectionString(), "--add-user", "ana", "--role", "viewer"},
        GetParam().input);
    if (GetParam().refusal.empty()) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "");
        EXPECT_TRUE(signsIn(database, "ana", GetParam().password));
    } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "e1archive: " + GetParam().refusal + "; ana is not added\n");
        // A refused case has no password to try a sign-in with, so a second run that removes the
        // user shows whether one was kept: there must be none to remove.
        const ShellRun removal =
            e1archive({"--database", database.connectionString(), "--remove-user", "ana"});
        EXPECT_EQ(removal.output, "e1archive: there is no user ana\n");
    }
}

// Used for the piped passwords and for the terminal alike, so both must refuse in the same words.
const std::string kShort = "a password needs at least 12 characters";

// The cases lie on either side of the limits. "abcdefghijkl" has 12 characters and is taken,
// "abcdefghijk" has 11 and is not. The accented password is 12 code points in 15 bytes; \xc3\xa7
// eleven times is 22 bytes and still too short, so a count of bytes would fail there. The upper
// limit is in bytes: 1025 is one more than 1024. An empty line is a password of no characters,
// while an input without any line has a message of its own.
INSTANTIATE_TEST_SUITE_P(
    E1archive, PipedPasswords,
    ::testing::Values(PipedPassword{"Twelve", "abcdefghijkl\n", {}, "abcdefghijkl"},
                      PipedPassword{"TwelveWithoutALineEnd", "abcdefghijkl", {}, "abcdefghijkl"},
                      PipedPassword{
                          "OnlyTheFirstLine", "abcdefghijkl\nsecond line\n", {}, "abcdefghijkl"},
                      PipedPassword{"Eleven", "abcdefghijk\n", kShort, {}},
                      PipedPassword{"OneCharacter", "a\n", kShort, {}},
                      PipedPassword{"TwelveAccentedCharacters",
                                    "\xc3\xa7\xc3\xa3o-senha-l\xc3\xa1\n",
                                    {},
                                    "\xc3\xa7\xc3\xa3o-senha-l\xc3\xa1"},
                      PipedPassword{"ElevenCharactersOfTwentyTwoBytes",
                                    "\xc3\xa7\xc3\xa7\xc3\xa7\xc3\xa7\xc3\xa7\xc3\xa7\xc3\xa7"
                                    "\xc3\xa7\xc3\xa7\xc3\xa7\xc3\xa7\n",
                                    kShort,
                                    {}},
                      PipedPassword{"AnEmptyLine", "\n", kShort, {}},
                      PipedPassword{"NoInput", "", "no password on the standard input", {}},
                      PipedPassword{"ALineBeyondALimit",
                                    std::string(1025, 'a') + "\n",
                                    "the password is longer than 1024 bytes",
                                    {}}),
    byName);

// e1archive on a terminal, adding the user ana.
TerminalRun addAnaOnATerminal(TestDatabase &database, const std::vector<TypedAnswer> &answers)
{
    return runOnTerminal(
        E1ARCHIVE_PATH,
        {"--database", database.connectionString(), "--add-user", "ana", "--role", "viewer"},
        answers);
}

const std::string kFirstPrompt = "Password for ana: ";
const std::string kSecondPrompt = "The same password again: ";

TEST(E1archive, OnATerminalThePasswordIsAskedForTwiceAndNeverShown)
{
    TestDatabase database;
    const std::string password = "uma senha que ningu\xc3\xa9m v\xc3\xaa";
    const TerminalRun run = addAnaOnATerminal(
        database, {{kFirstPrompt, password + "\n"}, {kSecondPrompt, password + "\n"}});
    EXPECT_EQ(run.status, 0) << run.screen;
    // With echo on, the password would stand between a prompt and its line end; comparing the
    // whole screen rules that out. The \r\n is how the terminal shows a line feed.
    EXPECT_EQ(run.screen, kFirstPrompt + "\r\n" + kSecondPrompt + "\r\n");
    EXPECT_EQ(run.echoAtPrompt, (std::vector<bool>{false, false}));
    EXPECT_TRUE(run.echoAfter);
    EXPECT_TRUE(signsIn(database, "ana", password));
}

TEST(E1archive, OnATerminalTwoPasswordsThatDifferAddNoUser)
{
    TestDatabase database;
    // Both are long enough, so the difference between them is the one reason left to refuse.
    const TerminalRun run = addAnaOnATerminal(database, {{kFirstPrompt, "primeira-senha-longa\n"},
                                                         {kSecondPrompt, "outra-senha-longa\n"}});
    EXPECT_EQ(run.status, 1) << run.screen;
    EXPECT_NE(run.screen.find("e1archive: the two passwords differ; ana is not added"),
              std::string::npos)
        << run.screen;
    EXPECT_TRUE(run.echoAfter);
    EXPECT_FALSE(signsIn(database, "ana", "primeira-senha-longa"));
    EXPECT_FALSE(signsIn(database, "ana", "outra-senha-longa"));
}

TEST(E1archive, OnATerminalAShortPasswordIsRefusedBeforeItIsAskedAgain)
{
    TestDatabase database;
    // One answer is given, as the second prompt must not come: the screen has the first prompt and
    // the error, nothing else.
    const TerminalRun run = addAnaOnATerminal(database, {{kFirstPrompt, "curta\n"}});
    EXPECT_EQ(run.status, 1) << run.screen;
    EXPECT_EQ(run.screen, kFirstPrompt + "\r\ne1archive: " + kShort + "; ana is not added\r\n");
    EXPECT_FALSE(signsIn(database, "ana", "curta"));
}

// Ctrl+C at the prompt ends the program as it would any other, and leaves
// the terminal echoing again.
TEST(E1archive, CtrlCAtThePromptGivesTheTerminalItsEchoBack)
{
    TestDatabase database;
    // The character 3 is what Ctrl+C sends. The terminal turns it into SIGINT by itself, so no
    // line end is needed after it.
    const TerminalRun run = addAnaOnATerminal(database, {{kFirstPrompt, "\x03"}});
    // The program has to end by the signal and not by an exit status, so that whoever started it
    // can tell an interrupt from a failure.
    EXPECT_EQ(run.signal, SIGINT) << run.screen;
    EXPECT_EQ(run.echoAtPrompt, std::vector<bool>{false});
    EXPECT_TRUE(run.echoAfter);
}

TEST(E1archive, RemovesAUser)
{
    TestDatabase database;
    e1archive({"--database", database.connectionString(), "--add-user", "ana", "--role", "viewer"},
              "s3nha-bem-longa\n");
    // Shows that the user was there: without it, the last check would hold just as well for a user
    // who was never added.
    ASSERT_TRUE(signsIn(database, "ana", "s3nha-bem-longa"));
    const ShellRun run =
        e1archive({"--database", database.connectionString(), "--remove-user", "ana"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(signsIn(database, "ana", "s3nha-bem-longa"));
}

TEST(E1archive, AddsASiteAndPrintsItsTokenOnce)
{
    TestDatabase database;
    const ShellRun run =
        e1archive({"--database", database.connectionString(), "--add-site", "Recife"});
    ASSERT_EQ(run.status, 0) << run.output;
    // 64 characters of token and the line end; one more word on either output would change the
    // size.
    ASSERT_EQ(run.output.size(), 65u) << run.output;
    const std::string token = run.output.substr(0, 64);
    EXPECT_EQ(database.archive().transact(
                  [&](pqxx::work &work) { return archive::siteWithToken(work, token); }),
              "Recife");
}

TEST(E1archive, AddsAScraperAndPrintsItsTokenOnce)
{
    TestDatabase database;
    ShellRun run =
        e1archive({"--database", database.connectionString(), "--add-scraper", "prometheus"});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.output.size(), 65u) << run.output;
    const std::string token = run.output.substr(0, 64);
    const auto scraper = database.archive().transact(
        [&](pqxx::work &work) { return archive::scraperWithToken(work, token); });
    ASSERT_TRUE(scraper);
    EXPECT_EQ(scraper->name, "prometheus");
    EXPECT_TRUE(scraper->sites.empty());
    // Not a site's token.
    EXPECT_EQ(database.archive().transact(
                  [&](pqxx::work &work) { return archive::siteWithToken(work, token); }),
              std::nullopt);
    run = e1archive({"--database", database.connectionString(), "--add-scraper", "prometheus"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("there is already a scraper prometheus"), std::string::npos)
        << run.output;
    // Its addition is audited, as the system's user who ran the command.
    EXPECT_EQ(database.archive().transact([](pqxx::work &work) {
        // exec1 throws unless there is exactly one row, so this also shows that the refused second
        // addition left no entry.
        return work.exec1("SELECT filter FROM audit WHERE action = 'scraper_added'")[0]
            .as<std::string>();
    }),
              "scraper=prometheus&sites=");
}

// A scraper limited to sites, as a viewer is: each must be the archive's.
TEST(E1archive, AddsAScraperOfSomeSites)
{
    TestDatabase database;
    // The site has to be there before a scraper can be limited to it. Natal, further down, was not
    // added and is refused for that.
    ASSERT_EQ(e1archive({"--database", database.connectionString(), "--add-site", "Recife"}).status,
              0);
    ShellRun run = e1archive({"--database", database.connectionString(), "--add-scraper",
                              "recife-prometheus", "--sites", "Recife"});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto scraper = database.archive().transact([&](pqxx::work &work) {
        return archive::scraperWithToken(work, run.output.substr(0, 64));
    });
    ASSERT_TRUE(scraper);
    EXPECT_EQ(scraper->sites, std::vector<std::string>{"Recife"});
    run = e1archive(
        {"--database", database.connectionString(), "--add-scraper", "other", "--sites", "Natal"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("there is no site Natal"), std::string::npos) << run.output;
    // Nothing of it was kept.
    EXPECT_EQ(database.archive().transact([](pqxx::work &work) {
        return work.exec1("SELECT count(*) FROM scrapers WHERE name = 'other'")[0].as<int>();
    }),
              0);
}

// An archive of the version before the traffic figures builds them as
// e1archive brings it up to date, telling how far it has come on standard
// error; a new archive has nothing to build and says nothing of it.
TEST(E1archive, AnOlderArchiveTellsTheBuildOfItsFigures)
{
    TestDatabase database;
    {
        pqxx::connection connection(database.connectionString());
        pqxx::work work(connection);
        // Version 4 keeps the traffic figures.
        archive::schema::bringUpToDate(work, archive::schema::upgrades().first(3));
        work.exec("INSERT INTO sites VALUES ('Natal', 'a')");
        // The ids are 10 to 12 and the starts 09:10:05 to 09:12:05. The three calls share board 1
        // and port 1, hence the 3 in the progress told and the single trunk at the end.
        for (int minute = 10; minute < 13; ++minute)
            work.exec_params("INSERT INTO calls (id, site, board, port, channel, direction, "
                             "start, duration, ani, ani_restricted, dnis, answered) "
                             "VALUES ($1, 'Natal', 1, 1, 7, 'incoming', $2, 0, '81', 0, '20', 0)",
                             minute, "2026-12-14T09:" + std::to_string(minute) + ":05.000Z");
        // Without the commit the transaction is rolled back as it goes out of scope, and e1archive
        // would find none of these calls.
        work.commit();
    }
    const ShellRun run =
        e1archive({"--database", database.connectionString(), "--add-site", "Recife"});
    ASSERT_EQ(run.status, 0) << run.output;
    // The last 65 characters are the new site's token and its line end; what stands before them is
    // the progress.
    EXPECT_EQ(run.output.substr(0, run.output.size() - 65),
              "e1archive: building the traffic figures from the calls: 0 of 3\n"
              "e1archive: building the traffic figures from the calls: 3 of 3\n");
    EXPECT_EQ(database.archive()
                  .transact([](pqxx::work &work) { return archive::trafficTrunks(work); })
                  .size(),
              1u);
}

TEST(E1archive, ADatabaseThatCannotBeReachedIsReported)
{
    TestDatabase database;
    const ShellRun run =
        e1archive({"--database", database.connectionString() + "_missing", "--add-site", "Recife"});
    EXPECT_EQ(run.status, 1);
    // rfind from position 0 can match at 0 alone, so this asks whether the output starts with the
    // text. What follows is left open.
    EXPECT_EQ(run.output.rfind("e1archive: ", 0), 0u) << run.output;
}

TEST(E1archive, BadArgumentsShowTheUsage)
{
    // The option comes last and so has no value. Wrong arguments end with 2, where work that
    // failed ends with 1.
    const ShellRun run = e1archive({"--database"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output.rfind("e1archive: --database needs a value\nUsage: e1archive", 0), 0u)
        << run.output;
}

} // namespace
