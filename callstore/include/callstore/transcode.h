// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audiofile/formats.h"
#include "callstore/callstore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace calls {

// Older recordings made smaller: re-encoded in place into another format.
struct TranscodeRequest
{
    const audiofile::Format *format = nullptr;
    // kb/s, for a format that has one (0: its default).
    int bitrate = 0;
    // Recordings of calls seized before this are re-encoded.
    Time seizedBefore = 0;
};

// One recording re-encoded: its call, and its name and size before and
// after.
struct Transcoded
{
    std::int64_t callId = 0;
    std::string was;
    std::string now;
    std::uintmax_t wasBytes = 0;
    std::uintmax_t nowBytes = 0;
};

struct TranscodeReport
{
    // The recordings re-encoded, and their bytes before and after.
    std::int64_t files = 0;
    std::uintmax_t wasBytes = 0;
    std::uintmax_t nowBytes = 0;
    // A recording left as it was, and why: it differs from its hash, it is
    // missing or cannot be read, its call changed meanwhile.
    std::vector<std::string> problems;
    // The new file could not be written (a full disk): the run stopped
    // there, leaving that recording and the rest as they were.
    std::string stoppedBy;
};

// The tag of the store's begun marks (CallStore::markRecordingBegun) of a
// run: the file it is about to create, and the one it replaced until it is
// removed. A run killed at any moment leaves one of the two named by the
// call, whole; the next run removes the other.
inline constexpr const char *kTranscodeMark = "e1calls --transcode";

// Re-encodes the recordings of the calls seized before the request's time
// that are closed, kept, in another format than its own and in a format
// read back (WAV, FLAC: an Opus recording is lossy and stays as it is),
// oldest first. Each file is checked against its call's hash, decoded, and
// written whole (synced) under its name with the new extension; then, in
// one transaction, the call names it with its hash, keeps the old hash and
// the time of the change (CallStore::replaceRecording), and goes to the
// archive again; then the old file goes. `done` is told each recording
// re-encoded as it is.
TranscodeReport transcodeRecordings(CallStore &store, const std::filesystem::path &recordings,
                                    const TranscodeRequest &request, Time now,
                                    const std::function<void(const Transcoded &)> &done);

} // namespace calls
