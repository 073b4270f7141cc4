/*
 * Composes the paths of an hour's folder and of a call's recording inside it from a broken-down
 * time, creating nothing on disk; both functions must write the hour alike, or recordings would
 * point outside the folder.
 */
#include "recordingpath.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

// The program's folder without a trailing separator, so that every path
// built on it has exactly one separator before the hour.
std::string folderText(const std::filesystem::path &programFolder)
{
    std::string text = programFolder.string();
    while (text.size() > 1 && text.back() == std::filesystem::path::preferred_separator)
        text.pop_back();
    return text;
}

} // namespace

std::filesystem::path hourFolder(const std::filesystem::path &programFolder, const std::tm &time)
{
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "/%.2d", time.tm_hour);
    return folderText(programFolder) + name.data();
}

std::filesystem::path recordingPath(const std::filesystem::path &programFolder, std::int32_t port,
                                    const std::tm &time, int copy)
{
    std::array<char, 96> name{};
    // tm_year counts from 1900 and tm_mon from 0: port 5 on 4 March 2024 at 09:07:03 gives
    // "/09/GLogger05-20240304_090703".
    std::snprintf(name.data(), name.size(), "/%.2d/G%s%.2d-%04d%.2d%.2d_%.2d%.2d%.2d", time.tm_hour,
                  "Logger", port, time.tm_year + 1900, time.tm_mon + 1, time.tm_mday, time.tm_hour,
                  time.tm_min, time.tm_sec);
    // Copy 1 or below adds nothing; copy 2 adds "-2".
    const std::string suffix = copy > 1 ? "-" + std::to_string(copy) : std::string();
    return folderText(programFolder) + name.data() + suffix + ".wav";
}
