// SPDX-License-Identifier: Apache-2.0
#include "callrecord/recordingname.h"

#include "callrecord/utctime.h"

#include <array>
#include <cstdio>

namespace calls {

namespace {
// The root without trailing separators, so that every path built on it has
// exactly one separator before what follows.
std::string rootText(const std::filesystem::path &root)
{
    std::string text = root.string();
    // The last character stays, so that a root of / does not become an empty path.
    while (text.size() > 1 && text.back() == std::filesystem::path::preferred_separator)
        text.pop_back();
    return text;
}

// Ends without a separator when the name has no folder; recordingPath adds the one before the
// stem.
std::string inFolder(const std::filesystem::path &root, const RecordingName &name)
{
    return name.folder.empty() ? rootText(root) : rootText(root) + '/' + name.folder;
}
} // namespace

// Port 3 at 09:31:05 on 14 December 2026 gives the folder 09 and the stem
// GLogger03-20261214_093105. A port of three digits keeps them all.
RecordingName portRecordingName(std::int32_t port, const std::tm &local)
{
    std::array<char, 8> hour{};
    std::snprintf(hour.data(), hour.size(), "%.2d", local.tm_hour);
    std::array<char, 80> stem{};
    std::snprintf(stem.data(), stem.size(), "G%s%.2d-%04d%.2d%.2d_%.2d%.2d%.2d", "Logger", port,
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    return {hour.data(), stem.data()};
}

RecordingName channelRecordingName(const CallRecord &call)
{
    std::string stamp;
    // Only the dashes and colons go; the point before the milliseconds stays in the stem.
    for (const char c : formatUtc(call.seizure)) {
        if (c != '-' && c != ':')
            stamp += c;
    }
    std::array<char, 8> channel{};
    std::snprintf(channel.data(), channel.size(), "%02d", call.channel);
    // The folder is empty, so these recordings lie directly in the root.
    return {{}, stamp + "-ch" + channel.data() + '-' + directionName(call.direction)};
}

std::filesystem::path recordingFolder(const std::filesystem::path &root, const RecordingName &name)
{
    return inFolder(root, name);
}

std::filesystem::path recordingPath(const std::filesystem::path &root, const RecordingName &name,
                                    int copy, const audiofile::Format &format)
{
    std::string path = inFolder(root, name) + '/' + name.stem;
    // Copies are counted from 1, and the first carries no number.
    if (copy > 1)
        path.append("-").append(std::to_string(copy));
    // The extension is appended as it is, so it has to bring its own dot.
    return path.append(format.extension);
}

std::filesystem::path
freeRecordingPath(const std::filesystem::path &root, const RecordingName &name,
                  const std::function<bool(const std::filesystem::path &)> &taken,
                  const audiofile::Format &format)
{
    // Tries copy 1, 2, 3 and so on without a limit, so `taken` must say no at some point. The path
    // is only named, not created: until the caller makes the file or `taken` otherwise knows of
    // it, a second call gives the same path.
    for (int copy = 1;; ++copy) {
        std::filesystem::path path = recordingPath(root, name, copy, format);
        if (!taken(path))
            return path;
    }
}

} // namespace calls
