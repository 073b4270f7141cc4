// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

// A recording that is there but cannot be given back as it was sent: its
// file cannot be read, is damaged, or is encrypted with a key the archive
// was not given. The reason for the log and the answer.
class RecordingUnavailable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A recording read back: its size, and any part of it.
class RecordingSource
{
public:
    virtual ~RecordingSource() = default;
    virtual std::uint64_t size() const = 0;
    // Up to `size` bytes from `offset`: how many were read, fewer only at
    // the end. Throws RecordingUnavailable.
    virtual std::size_t read(std::uint64_t offset, char *buffer, std::size_t size) = 0;
};

// A recording as it is written: appended to, then kept whole, or dropped
// (by destroying it unkept) without a trace.
class RecordingSink
{
public:
    virtual ~RecordingSink() = default;
    // Each returns 0 or the system's error number.
    virtual int write(std::string_view bytes) = 0;
    // Puts it in place of whatever the call had, at once.
    virtual int keep() = 0;
};

// Where the archive keeps its recordings, each by its call's archive id:
// the folder, and around it the encryption (encryptedrecordings.h). A
// store of another kind implements the same.
class RecordingStore
{
public:
    virtual ~RecordingStore() = default;
    // Throws std::system_error when it cannot be begun.
    virtual std::unique_ptr<RecordingSink> create(std::int64_t archiveId) = 0;
    // None when the store holds no recording of the call; throws
    // RecordingUnavailable when it holds one it cannot give back.
    virtual std::unique_ptr<RecordingSource> open(std::int64_t archiveId) = 0;
    // Whether there was one. Throws std::system_error when it stays.
    virtual bool remove(std::int64_t archiveId) = 0;
    // The calls whose recordings it holds.
    virtual std::vector<std::int64_t> held() = 0;
};

// Where the folder keeps a call's recording: its archive id and the
// default format's extension, never a name a site sent.
std::filesystem::path recordingPath(const std::filesystem::path &folder, std::int64_t archiveId);

// The recordings as files of a folder, each written beside its place and
// renamed there once synced (outputfile's replacement file).
std::unique_ptr<RecordingStore> folderRecordings(std::filesystem::path folder);

} // namespace archive
