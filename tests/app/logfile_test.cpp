// SPDX-License-Identifier: Apache-2.0
#include "applicationerror.h"
#include "casenames.h"
#include "filebytes.h"
#include "logfile.h"
#include "panes/logpane.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct SaveCase
{
    const char *name;
    std::vector<std::string> lines;
    std::string file;
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const SaveCase &c, std::ostream *out)
{
    *out << c.name;
}

class SaveLog : public testing::TestWithParam<SaveCase>
{
protected:
    QTemporaryDir folder;
    std::filesystem::path file() const { return folder.filePath("Log.txt").toStdString(); }
};

TEST_P(SaveLog, WritesEveryLineFollowedByCrLfInWindows1252)
{
    {
        std::ofstream previous(file(), std::ios::binary);
        previous << std::string(5000, '#');
    }
    LogPane pane;
    for (const std::string &line : GetParam().lines)
        pane.appendLine(line);
    saveLog(pane, file());
    EXPECT_EQ(fileBytes(file()), GetParam().file);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Log.txt"})
        << "no temporary file is left";
}

const std::string kLongLine(3 << 20, 'x');

INSTANTIATE_TEST_SUITE_P(
    Panes, SaveLog,
    testing::Values(
        SaveCase{"EmptyPane", {}, ""}, SaveCase{"OnlyTheInitialEmptyLine", {""}, "\r\n"},
        SaveCase{"InitialEmptyLineThenACall",
                 {"", "<10:15:00>(Porta 3) E1: 1133"},
                 "\r\n<10:15:00>(Porta 3) E1: 1133\r\n"},
        SaveCase{"NonAsciiBytes",
                 {"<10:15:00>Grava\xe7\xe3o N\xba 1", "\x80\x93\x94\xff"},
                 "<10:15:00>Grava\xe7\xe3o N\xba 1\r\n\x80\x93\x94\xff\r\n"},
        SaveCase{"LinesBeyondOneChunk", {"a", kLongLine, "b"}, "a\r\n" + kLongLine + "\r\nb\r\n"}),
    byName);

TEST(SaveLogErrors, AFileThatCannotBeCreatedRaisesAnError)
{
    QTemporaryDir folder;
    const std::filesystem::path file =
        std::filesystem::path(folder.path().toStdString()) / "missing" / "Log.txt";
    LogPane pane;
    pane.appendLine("x");
    try {
        saveLog(pane, file);
        FAIL() << "no error";
    } catch (const ApplicationError &error) {
        EXPECT_EQ(
            std::string(error.what()).rfind("Cannot create file \"" + file.string() + "\".", 0), 0u)
            << error.what();
    }
}

// Lets the process write no file beyond a size, as a full disk would stop it.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit previous_ = {};
    void (*previousHandler_)(int) = nullptr;
};

TEST(SaveLogErrors, AFailedWriteLeavesThePreviousFileWholeAndNoTemporaryFile)
{
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("Log.txt").toStdString();
    const std::string previous = "<09:00:00>(Porta 1) an earlier save\r\n";
    std::ofstream(file, std::ios::binary) << previous;
    LogPane pane;
    for (int i = 0; i < 1000; ++i)
        pane.appendLine(std::string(100, 'x'));
    std::string message;
    {
        const FileSizeLimit limit(4096);
        try {
            saveLog(pane, file);
        } catch (const ApplicationError &error) {
            message = error.what();
        }
    }
    EXPECT_EQ(message, "Cannot write file \"" + file.string() + "\". " + std::strerror(EFBIG));
    EXPECT_EQ(fileBytes(file), previous);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Log.txt"});
}

TEST(SaveLogErrors, TheReplacementKeepsThePreviousFilesPermissions)
{
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("Log.txt").toStdString();
    std::ofstream(file) << "old";
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    LogPane pane;
    pane.appendLine("new");
    saveLog(pane, file);
    EXPECT_EQ(fileBytes(file), "new\r\n");
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);
}

} // namespace
