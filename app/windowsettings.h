// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archivesender/archiveurl.h"
#include "audiofile/formats.h"
#include "callrecord/recordinglists.h"
#include "callstore/retention.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Where the window sends its calls, and the site's token there.
struct ArchiveSettings
{
    archivesender::ArchiveUrl url;
    std::string token;
};

// The window's own settings, from e1logger.conf (INI). A key that is absent
// keeps its default; a bad value is told and its default kept.
struct WindowSettings
{
    // The name the calls are kept under; by default the host's name.
    std::string site;
    // The call store; by default Chamadas.db in the data folder.
    std::filesystem::path storeFile;
    // By default every recording is kept.
    calls::RetentionPolicy retention;
    // recording/format and recording/bitrate: the recordings' format (WAV by
    // default), and its bitrate in kb/s where it has one (0: its default).
    const audiofile::Format *recordingFormat = &audiofile::defaultFormat();
    int recordingBitrate = 0;
    // recording/never and recording/only: which calls are not recorded;
    // none by default. A list that cannot be read records no call.
    calls::RecordingLists recordingLists;
    bool recordingListUnusable = false;
    // archive/url and archive/token: none, by default, sends nothing. Only
    // from a file its owner alone may read.
    std::optional<ArchiveSettings> archive;
    // One status line (Windows-1252) for each bad value.
    std::vector<std::string> problems;
};

// Reads `file` (none: every default). A relative store/file is taken inside
// the data folder.
WindowSettings readWindowSettings(const std::optional<std::filesystem::path> &file,
                                  const std::string &hostName,
                                  const std::filesystem::path &dataFolder);
