// SPDX-License-Identifier: Apache-2.0
// e1archive's object store options: the credentials file refused unless
// its owner alone may read it, and --move-recordings-to, killed half-way
// and run again, moving every recording once, each file removed only once
// its object reads back with its hash.
#include "shellrun.h"
#include "testdatabase.h"
#include "testobjectstore.h"

#include "archive/credentials.h"
#include "archive/recordingstore.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>

namespace {

// Starts with a space so that it can be appended to any command. Bucket and prefix are not here:
// they are in the store's url(), which the tests pass to --recordings or --move-recordings-to.
std::string storeOptions(const archive::S3Location &store, const std::filesystem::path &credentials)
{
    return " --s3-endpoint " + store.endpoint + " --s3-credentials " + credentials.string();
}

// Runs e1archive as a process of its own and judges it by exit status, output, the files left, the
// objects in the store and the audit rows in the database.
class S3Commands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The random part of the name keeps tests that run at the same time out of each other's
        // folders.
        folder_ =
            std::filesystem::temp_directory_path() / ("e1archive-move-" + archive::newSecret());
        std::filesystem::create_directory(folder_);
        database_.archive();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string e1archive() const
    {
        // Quoted so that the shell passes a connection string with spaces as one argument.
        return std::string(E1ARCHIVE_PATH) + " --database '" + database_.connectionString() + "'";
    }
    // Takes the first column of the first row as an integer, so the query must give at least one
    // row.
    int count(const std::string &sql)
    {
        return database_.archive().transact(
            [&](pqxx::work &work) { return work.exec(sql)[0][0].as<int>(); });
    }

    TestDatabase database_;
    std::filesystem::path folder_;
    archive::S3Location store_ = testObjectStore();
};

// The same command runs twice and only the file's mode differs between the runs, so the refusal
// can come from nothing else.
TEST_F(S3Commands, CredentialsOthersMayReadAreRefused)
{
    const auto credentials = folder_ / "s3-credentials";
    // A copy, because its mode is changed here and the other tests go on using the original.
    std::filesystem::copy_file(testCredentialsFile(), credentials);
    ::chmod(credentials.c_str(), 0644);
    const ShellRun run = runShell(e1archive() + " --recordings " + store_.url() +
                                  storeOptions(store_, credentials) + " --apply-retention 2>&1");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "e1archive: " + credentials.string() +
                              " may be read by others than its owner, and it holds the object "
                              "store's secret: make it readable by its owner only (chmod 600)\n");

    ::chmod(credentials.c_str(), 0600);
    const ShellRun allowed =
        runShell(e1archive() + " --recordings " + store_.url() + storeOptions(store_, credentials) +
                 " --apply-retention 2>&1");
    EXPECT_EQ(allowed.status, 0) << allowed.output;
    // The database has no calls, so retention has nothing to remove; getting as far as this line
    // shows that the credentials were accepted.
    EXPECT_EQ(allowed.output, "0 recordings and 0 calls removed\n");
}

TEST_F(S3Commands, CredentialsThatAreNotTwoLinesAreRefused)
{
    const auto credentials = folder_ / "s3-credentials";
    // One line where two are needed. The mode is set to 0600 next, so that the check on who may
    // read the file is not what refuses it.
    std::ofstream(credentials) << "only-an-access-key\n";
    ::chmod(credentials.c_str(), 0600);
    const ShellRun run = runShell(e1archive() + " --recordings " + store_.url() +
                                  storeOptions(store_, credentials) + " --apply-retention 2>&1");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "e1archive: " + credentials.string() +
                              " does not hold the object store's credentials: its access key on "
                              "the first line, its secret on the second, nothing else\n");
}

// Killed with -9 half-way, the move leaves every recording in its file or
// whole in the store (or both); run again, it moves the rest, and what was
// whole already is not sent again.
TEST_F(S3Commands, AMoveKilledHalfWayGoesOnWhenRunAgain)
{
    std::map<std::int64_t, std::string> recordings;
    // 200 files of 64 KiB, enough for the kill to land among them. Each starts with its id and is
    // filled with the id as a byte, so two recordings swapped in the store would be noticed.
    for (std::int64_t id = 1; id <= 200; ++id) {
        std::string bytes = "RIFF" + std::to_string(id);
        bytes.resize(64 * 1024, static_cast<char>(id));
        // The stream is a temporary, closed at the end of the statement, so each file is complete
        // before the move starts.
        std::ofstream(archive::recordingPath(folder_, id, audiofile::defaultFormat()),
                      std::ios::binary)
            << bytes;
        recordings[id] = bytes;
    }
    const std::string move = e1archive() + " --recordings " + folder_.string() +
                             " --move-recordings-to " + store_.url() +
                             storeOptions(store_, testCredentialsFile());
    // With exec the program takes the place of the background shell, so $! is its own process id
    // and the kill hits it and not a shell around it. The wait keeps the outer shell there until
    // the program has ended.
    FILE *pipe = ::popen(("exec " + move + " 2>&1 & echo $!; wait").c_str(), "r");
    ASSERT_TRUE(pipe);
    std::array<char, 256> line{};
    ASSERT_TRUE(std::fgets(line.data(), line.size(), pipe));
    const pid_t mover = std::stoi(line.data());
    int moved = 0;
    // Reads the progress as it is printed and stops at the twentieth recording reported, so the
    // kill falls after a known amount of work.
    while (moved < 20 && std::fgets(line.data(), line.size(), pipe))
        moved += std::string(line.data()).find(" moved") != std::string::npos ? 1 : 0;
    ::kill(mover, SIGKILL);
    ::pclose(pipe);
    // Fewer means that the output ended early: the program stopped by itself and was not killed
    // half-way.
    ASSERT_EQ(moved, 20);

    const auto objects = archive::s3Recordings(store_);
    int filesLeft = 0;
    for (const auto &[id, bytes] : recordings) {
        const bool file = std::filesystem::exists(
            archive::recordingPath(folder_, id, audiofile::defaultFormat()));
        filesLeft += file ? 1 : 0;
        const auto object = objects->open(id, audiofile::defaultFormat());
        // A file that is gone must have a whole object. Where the file is still there either state
        // is allowed, so nothing is checked.
        if (!file) {
            ASSERT_TRUE(object) << id << " is neither in its file nor in the store";
            EXPECT_EQ(readAll(*object), bytes) << id;
        }
    }
    // Some files must be left, or the kill came too late to test anything. At least the 20
    // reported must be gone, which leaves 180 at most.
    EXPECT_GT(filesLeft, 0);
    EXPECT_LE(filesLeft, 180);
    // The audit entry belongs to a move that ran to its end, so the killed one has none.
    EXPECT_EQ(count("SELECT count(*) FROM audit WHERE action = 'recordings_moved'"), 0);

    const ShellRun again = runShell(move + " 2>&1");
    EXPECT_EQ(again.status, 0) << again.output;
    // Takes the last line: the search starts before the final newline and finds the one that ends
    // the line above. For "a\nbc\n" it starts at index 3, finds index 1 and gives "bc\n". With a
    // single line rfind finds nothing, and npos + 1 is 0, the start.
    const std::string summary =
        again.output.substr(again.output.rfind('\n', again.output.size() - 2) + 1);
    int movedAgain = 0;
    int there = 0;
    // The store's address is skipped by %*s and not counted, hence two values and not three.
    ASSERT_EQ(std::sscanf(summary.c_str(), "%d recordings moved to %*s %d were there already",
                          &movedAgain, &there),
              2)
        << summary;
    // Each file left by the kill is either sent now or found to be in the store already. At most
    // one can be the latter, the recording whose object was whole but whose file was not yet
    // removed: with 170 left, 170 + 0 or 169 + 1.
    EXPECT_EQ(movedAgain + there, filesLeft);
    EXPECT_LE(there, 1);
    for (const auto &[id, bytes] : recordings) {
        EXPECT_FALSE(std::filesystem::exists(
            archive::recordingPath(folder_, id, audiofile::defaultFormat())))
            << id;
        const auto object = objects->open(id, audiofile::defaultFormat());
        ASSERT_TRUE(object) << id;
        EXPECT_EQ(readAll(*object), bytes) << id;
    }
    // The & on both sides fences the number in, so that a count of 17 does not match an entry of
    // 170.
    EXPECT_EQ(count("SELECT count(*) FROM audit WHERE action = 'recordings_moved' AND filter LIKE "
                    "'%&moved=" +
                    std::to_string(movedAgain) + "&%'"),
              1);
}

// A store that refuses the credentials moves nothing: every file stays.
TEST_F(S3Commands, AMoveToAStoreThatRefusesLeavesEveryFile)
{
    std::ofstream(archive::recordingPath(folder_, 5, audiofile::defaultFormat()), std::ios::binary)
        << "RIFF five";
    // The right access key with a wrong secret, in a file of the proper form and mode, so that it
    // is the store that refuses and not the check of the file.
    const auto credentials = folder_ / "wrong-credentials";
    {
        std::ofstream out(credentials);
        out << store_.credentials.accessKey << "\nnot-the-secret\n";
    }
    ::chmod(credentials.c_str(), 0600);
    const ShellRun run =
        runShell(e1archive() + " --recordings " + folder_.string() + " --move-recordings-to " +
                 store_.url() + storeOptions(store_, credentials) + " 2>&1");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("refuses the access key " + store_.credentials.accessKey),
              std::string::npos)
        << run.output;
    // The access key may be named to help the operator; the secret must not appear anywhere in the
    // output.
    EXPECT_EQ(run.output.find("not-the-secret"), std::string::npos) << run.output;
    EXPECT_TRUE(
        std::filesystem::exists(archive::recordingPath(folder_, 5, audiofile::defaultFormat())));
}

} // namespace
