// SPDX-License-Identifier: Apache-2.0
#include "killedwriter.h"
#include "storefixture.h"

#include "sqlite.h"

#include "callrecord/utctime.h"
#include "callstore/callstore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace calls {
namespace {

using namespace std::chrono_literals;

// A call added more than this before the kill must be in the store: it was
// committed within a second of its add.
constexpr std::int64_t kCommittedAfterNanoseconds = 1'500'000'000;
// How long the writer runs before it is killed.
constexpr auto kRunTime = 3s;

// Reads the same clock as the writer process. CLOCK_MONOTONIC is shared by all processes of the
// system and does not jump when the date is set, so the two processes' times can be subtracted.
std::int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Runs the killed writer on `store`, kills it with SIGKILL after `kRunTime`,
// and returns when each call's add returned; the kill's time in `killedAt`.
std::map<std::int64_t, std::int64_t> runAndKill(const std::filesystem::path &store,
                                                std::int64_t &killedAt)
{
    int output[2];
    EXPECT_EQ(::pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The writer's standard output becomes the pipe's writing end, and the child gives up the
    // reading end.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const std::string program = KILLED_WRITER_PATH;
    const std::string storeArgument = store.string();
    // The argument array wants char pointers, though posix_spawn does not change the strings; both
    // strings live until it returns.
    char *arguments[] = {const_cast<char *>(program.c_str()),
                         const_cast<char *>(storeArgument.c_str()), nullptr};
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);

    std::string text;
    const std::int64_t killAt = monotonicNanoseconds() + std::chrono::nanoseconds(kRunTime).count();
    char buffer[4096];
    while (monotonicNanoseconds() < killAt) {
        pollfd ready{output[0], POLLIN, 0};
        // The wait is at most 10 ms, so the loop notices killAt even when the writer is silent.
        // Reading all along also keeps the pipe from filling up, which would block the writer in
        // its write and stop the adds.
        if (::poll(&ready, 1, 10) > 0) {
            const ssize_t got = ::read(output[0], buffer, sizeof buffer);
            // Zero is the end of the pipe: the writer ended by itself, and the check of its status
            // below then fails.
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    // Taken before the signal, so a call's age at the kill is at worst understated, and no call is
    // demanded that was younger than the limit.
    killedAt = monotonicNanoseconds();
    ::kill(child, SIGKILL);
    // Collects the lines still in the pipe. The loop ends because the parent closed its own
    // writing end above and the kill closes the child's.
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped early";

    std::map<std::int64_t, std::int64_t> addedAt;
    std::istringstream lines(text);
    for (std::int64_t sequence, at; lines >> sequence >> at;)
        addedAt[sequence] = at;
    return addedAt;
}

TEST(KilledWriter, LosesNoCallCommittedAndLeavesNoHalfCall)
{
    test::TempFolder folder;
    const auto file = folder / "Chamadas.db";
    std::int64_t killedAt = 0;
    const auto addedAt = runAndKill(file, killedAt);
    std::int64_t committedBefore = 0;
    for (const auto &[sequence, at] : addedAt)
        committedBefore += killedAt - at > kCommittedAfterNanoseconds ? 1 : 0;
    // Without this the test could pass having checked nothing. Of a 3 s run only the calls of
    // about the first 1.5 s are old enough to count: one added 2 s before the kill does, one added
    // 1 s before does not.
    ASSERT_GT(committedBefore, 100) << "the writer added too few calls to tell";

    {
        // Opened for writing because the index check below is phrased as an INSERT. The block
        // closes this connection before the CallStore opens.
        sql::Database db(file, sql::Database::Open::ReadWrite);
        auto check = db.prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.text(0), "ok");
        // For SQLite's full-text tables this is a command, not a row: it compares the index with
        // its content and fails with an error where they disagree.
        auto numbers = db.prepare("INSERT INTO calls_numbers (calls_numbers) VALUES "
                                  "('integrity-check')");
        EXPECT_NO_THROW(numbers.step()) << "the numbers' index is out of step with the calls";
    }

    CallStore store(file);
    CallQuery query;
    // Far above what a writer that sleeps 1 ms after each add can store in 3 s, so the search
    // returns every row.
    query.limit = 1'000'000;
    const auto rows = store.search(query);
    // Points into rows, which must stay unchanged while the map is used.
    std::map<std::int64_t, const StoredCall *> bySequence;
    for (const StoredCall &row : rows) {
        // Undoes killedWriterCall's seizure: 1'796'601'602.5 s is 2500 ms past the base, so
        // sequence 2500.
        const std::int64_t sequence = (row.call.seizure - seconds(1'796'601'600)) / milliseconds(1);
        bySequence[sequence] = &row;
        // Every row whole: each field what the writer gave.
        const CallRecord expected = test::killedWriterCall(sequence);
        EXPECT_EQ(row.site, "Matriz");
        EXPECT_EQ(row.call.board, expected.board);
        EXPECT_EQ(row.call.port, expected.port);
        EXPECT_EQ(row.call.channel, expected.channel);
        EXPECT_EQ(row.call.direction, expected.direction);
        EXPECT_EQ(row.call.answer, expected.answer);
        EXPECT_EQ(row.call.clear, expected.clear);
        EXPECT_EQ(row.call.end, expected.end);
        EXPECT_EQ(row.call.callingNumber, expected.callingNumber);
        EXPECT_EQ(row.call.dialledNumber, expected.dialledNumber);
        EXPECT_EQ(row.call.recording, expected.recording);
    }
    // Checked one way only: a call added later than the limit may be in the store or not.
    for (const auto &[sequence, at] : addedAt) {
        if (killedAt - at > kCommittedAfterNanoseconds) {
            EXPECT_TRUE(bySequence.contains(sequence))
                << "call " << sequence << " added " << (killedAt - at) / 1'000'000
                << " ms before the kill is missing";
        }
    }
    // The numbers' index holds the committed calls.
    query.filter.number = test::killedWriterCall(0).callingNumber;
    // Above 1, so that a second match would show. Call 0's number, 11900000000, belongs to no
    // other call.
    query.limit = 10;
    EXPECT_EQ(store.search(query).size(), 1u);
}

} // namespace
} // namespace calls
