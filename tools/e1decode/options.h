// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/recordinglists.h"

#include "archivesender/archiveurl.h"
#include "audiofile/formats.h"
#include "e1/signalling/r2variants.h"
#include "optiontable/optiontable.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e1decode {

struct Options
{
    enum class Mode { Calls, Events, WriteCapture, Help, Version };
    Mode mode = Mode::Calls;
    std::uint8_t networkEndpoint = 0x81;
    // The meanings of the trunk's R2 signals, with the line codes the
    // trunk gives signals of its own (--line-code).
    e1::R2Variant variant = e1::kBrazil;
    std::optional<std::filesystem::path> recordFolder;
    bool stereo = false;
    // The recordings' format, and its bitrate in kb/s where it has one (0:
    // its default).
    const audiofile::Format *format = &audiofile::defaultFormat();
    int bitrate = 0;
    // --never-record and --only-record: which calls are not recorded.
    calls::RecordingLists recordingLists;
    // A call store the calls are kept in as well.
    std::optional<std::filesystem::path> storeFile;
    // The archive the store's calls are sent to, and the file holding the
    // site's token (never the token itself: a command line is public).
    std::optional<archivesender::ArchiveUrl> archive;
    std::optional<std::filesystem::path> archiveTokenFile;
    // Keep decoding as the file grows, until interrupted.
    bool follow = false;
    // The trunk's state as JSON, and its figures for the node exporter's
    // textfile collector, each replaced every second.
    std::optional<std::filesystem::path> statusFile;
    std::optional<std::filesystem::path> metricsFile;
    std::vector<std::filesystem::path> files;
};

using ParsedOptions = optiontable::Parsed<Options>;

ParsedOptions parseOptions(const std::vector<std::string> &arguments);

std::string usage();

// Every option, as the parser reads it and usage() lists it.
std::vector<optiontable::Listing> optionListings();

} // namespace e1decode
