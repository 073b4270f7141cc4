// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audiofile/formats.h"
#include "callrecord/callrecord.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace calls {

// Where a call's recording goes inside the recordings' folder: a folder
// (possibly none) and the file's name without its format's extension.
struct RecordingName
{
    std::string folder;
    std::string stem;
};

// The window's recordings: the two-digit hour of the line ready, then
// GLogger<port, at least two digits>-<yyyymmdd>_<hhmmss>, in local time.
RecordingName portRecordingName(std::int32_t port, const std::tm &local);
// e1decode's: the seizure in UTC, the channel and the direction, such as
// 20261214T093105.120Z-ch07-incoming.
RecordingName channelRecordingName(const CallRecord &call);

// Copy `copy` of a name inside root, ending in the format's extension:
// root/folder/stem.wav, and from the second copy on
// root/folder/stem-<copy>.wav. The root's trailing separators are dropped,
// so that exactly one precedes the folder.
std::filesystem::path recordingPath(const std::filesystem::path &root, const RecordingName &name,
                                    int copy = 1,
                                    const audiofile::Format &format = audiofile::defaultFormat());
// The folder that recordingPath() puts the name in.
std::filesystem::path recordingFolder(const std::filesystem::path &root, const RecordingName &name);
// The first copy of the name whose path is not taken: a recording never
// replaces another.
std::filesystem::path
freeRecordingPath(const std::filesystem::path &root, const RecordingName &name,
                  const std::function<bool(const std::filesystem::path &)> &taken,
                  const audiofile::Format &format = audiofile::defaultFormat());

} // namespace calls
