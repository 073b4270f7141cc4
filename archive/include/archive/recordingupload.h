// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audiofile/formats.h"
#include "callstore/storedcall.h"
#include "outputfile/replacementfile.h"

#include <sodium.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace archive {

// Where the archive keeps a call's recording: its archive id and its
// format's extension, never a name a site sent.
std::filesystem::path recordingPath(const std::filesystem::path &folder, std::int64_t archiveId,
                                    const audiofile::Format &format);
// Removes the files of the call's recording in other formats than this
// one: what a recording re-encoded at its site replaced.
void removeReplacedRecordings(const std::filesystem::path &folder, std::int64_t archiveId,
                              const audiofile::Format &kept);
// The format of a call's recording, by the extension of the name its site
// gave it. Throws std::runtime_error when no format has that extension:
// the archive does not guess.
const audiofile::Format &recordingFormat(const calls::StoredCall &call);

// A recording as it arrives: written beside its place in the recordings'
// folder and hashed on the way (a replacement file: synced, renamed, the
// folder synced); kept under the call's name only when its SHA-256 is the
// call's, else removed, as it is when the upload stops half-way.
class RecordingUpload final
{
public:
    // Throws std::system_error when the temporary file cannot be made.
    RecordingUpload(const std::filesystem::path &folder, std::int64_t archiveId,
                    const audiofile::Format &format);
    ~RecordingUpload();
    RecordingUpload(const RecordingUpload &) = delete;
    RecordingUpload &operator=(const RecordingUpload &) = delete;

    // False once writing has failed.
    bool write(const char *data, std::size_t size);
    // The system's error number of a failed write, sync or rename; 0.
    int error() const { return error_; }
    enum class Outcome { Kept, HashDiffers, WriteFailed };
    // Kept: the whole recording was written, synced and renamed into place
    // because its hash is `expectedSha256`. Otherwise the file is removed;
    // sha256() tells what arrived.
    Outcome keepIfHashIs(const std::string &expectedSha256);
    const std::string &sha256() const { return sha256_; }

private:
    outputfile::ReplacementFile file_;
    int error_ = 0;
    crypto_hash_sha256_state hash_{};
    std::string sha256_;
};

} // namespace archive
