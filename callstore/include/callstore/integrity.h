// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callstore.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace calls {

// The SHA-256 of a file's bytes in lowercase hex, read a block at a time.
// Throws std::system_error naming the file when it cannot be read.
std::string sha256OfFile(const std::filesystem::path &file);

// A recording whose file is not what the store says it was closed as.
struct RecordingProblem
{
    enum class Kind {
        Differs,    // its bytes' hash is not the stored one
        Missing,    // it is gone, and retention did not remove it
        Unreadable, // it cannot be read, or its path leads outside the folder
    };
    std::int64_t callId = 0;
    std::string path;
    Kind kind = Kind::Differs;
    // Why it cannot be read.
    std::string detail;
};

// "differs", "missing", "unreadable".
const char *problemName(RecordingProblem::Kind kind);

struct RecordingCheck
{
    // Its bytes were hashed: it has a hash and could be read.
    bool hashed = false;
    std::optional<RecordingProblem> problem;
};

// Checks one recording against its hash, its path taken inside `recordings`
// without following a link: the check of each recording verifyRecordings()
// makes, and of the one a user is about to hear.
RecordingCheck checkRecording(const StoredRecording &recording,
                              const std::filesystem::path &recordings);

struct VerifyReport
{
    // Recordings whose bytes were hashed.
    std::int64_t checked = 0;
    std::vector<RecordingProblem> problems;
    // Files of a recording's format in the recordings' folder that no call
    // names, relative to it: left by a run that was killed, or put there.
    std::vector<std::string> orphans;
};

// Checks every recording of the store that retention has not removed
// against its hash, its path taken inside `recordings` without following a
// link. A recording not closed yet has no hash: only its absence counts.
// Then lists the files of a recording format in `recordings` and below it
// (not through a link) that no call names, but for those written in the
// last minute: recordings still being made.
VerifyReport verifyRecordings(const CallStore &store, const std::filesystem::path &recordings);

} // namespace calls
