// SPDX-License-Identifier: Apache-2.0
// The store keeps SQLite's temporary tables and statement journals in
// memory: writing calls makes no temporary file, which would cost a write
// and a sync of its own per call, and fail on a full disk.
#include "storefixture.h"

#include "callstore/callstore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>

#include <sys/inotify.h>
#include <unistd.h>

namespace calls {
namespace {

// SQLite's folder for temporary files for the object's lifetime.
class TemporaryFolder final
{
public:
    explicit TemporaryFolder(const std::filesystem::path &folder)
    {
        before_ = sqlite3_temp_directory;
        sqlite3_temp_directory = sqlite3_mprintf("%s", folder.c_str());
    }
    ~TemporaryFolder()
    {
        sqlite3_free(sqlite3_temp_directory);
        sqlite3_temp_directory = before_;
    }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

private:
    char *before_ = nullptr;
};

// Files made in the folder since the watch began.
class FilesMade final
{
public:
    explicit FilesMade(const std::filesystem::path &folder)
        : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(watch_, folder.c_str(), IN_CREATE);
    }
    ~FilesMade() { ::close(watch_); }
    FilesMade(const FilesMade &) = delete;
    FilesMade &operator=(const FilesMade &) = delete;

    int count() const
    {
        int made = 0;
        alignas(inotify_event) std::array<char, 4096> events{};
        for (ssize_t got; (got = ::read(watch_, events.data(), events.size())) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events.data() + at);
                ++made;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return made;
    }

private:
    int watch_;
};

TEST(TemporaryFiles, WritingCallsMakesNone)
{
    test::TempFolder folder;
    const auto temporary = folder / "tmp";
    std::filesystem::create_directories(temporary);
    const TemporaryFolder redirected(temporary);
    CallStore store(folder / "Chamadas.db", CallStore::OpenMode::CreateIfMissing);
    const FilesMade made(temporary);
    for (int batch = 0; batch < 10; ++batch) {
        store.write([&] {
            for (int call = 0; call < 100; ++call) {
                CallRecord record = test::answeredCall(
                    "2026-12-14T09:31:05Z", 1 + call % 30,
                    "11" + std::to_string(40000000 + batch * 100 + call), "2000");
                record.seizure += seconds(batch * 100 + call);
                record.recording = std::to_string(batch) + "/" + std::to_string(call) + ".wav";
                store.add("Matriz", record);
            }
        });
    }
    EXPECT_EQ(store.count({}).calls, 1000);
    EXPECT_EQ(made.count(), 0);
}

} // namespace
} // namespace calls
