#include "applicationerror.h"
#include "filebytes.h"
#include "logfile.h"
#include "panes/logpane.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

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
    [](const testing::TestParamInfo<SaveCase> &info) { return info.param.name; });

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

TEST(SaveLogErrors, AFileThatCannotBeWrittenRaisesAnError)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no device that refuses writes";
    LogPane pane;
    pane.appendLine("x");
    try {
        saveLog(pane, "/dev/full");
        FAIL() << "no error";
    } catch (const ApplicationError &error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot write file \"/dev/full\".", 0), 0u)
            << error.what();
    }
}

} // namespace
