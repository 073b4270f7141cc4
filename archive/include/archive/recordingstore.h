// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audiofile/formats.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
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

// The store cannot be reached now, or answers that it cannot serve (an
// object store's 5xx): nothing was done, and the same may be asked again
// later. The reason for the log, without any secret.
class RecordingStoreUnavailable : public std::system_error
{
public:
    explicit RecordingStoreUnavailable(const std::string &reason)
        : std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)),
          reason_(reason)
    {
    }
    const char *what() const noexcept override { return reason_.c_str(); }

private:
    std::string reason_;
};

// A recording read back: its size, and any part of it.
class RecordingSource
{
public:
    virtual ~RecordingSource() = default;
    virtual std::uint64_t size() const = 0;
    // The part the caller reads next, from `offset` on, in order: a store
    // that reads from afar fetches it in as few requests as it can. A
    // file needs no warning.
    virtual void willRead(std::uint64_t /*offset*/, std::uint64_t /*length*/) {}
    // Up to `size` bytes from `offset`: how many were read, fewer only at
    // the end. Throws RecordingUnavailable, or RecordingStoreUnavailable.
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
    // Puts it in place of whatever the call had, at once. A store that
    // keeps it afar throws RecordingStoreUnavailable when it cannot now,
    // std::system_error when it refuses.
    virtual int keep() = 0;
};

// A recording the store holds: its call's archive id and its format.
struct HeldRecording
{
    std::int64_t archiveId = 0;
    const audiofile::Format *format = nullptr;

    bool operator==(const HeldRecording &) const = default;
};

// Where the archive keeps its recordings, each by its call's archive id
// and in its format (the extension of the name its site gave it): the
// folder, or an S3 object store (s3recordings.h), and around either the
// encryption (encryptedrecordings.h). Each may throw
// RecordingStoreUnavailable.
class RecordingStore
{
public:
    virtual ~RecordingStore() = default;
    // Once kept, it is the call's recording in place of whatever the call
    // had, in this format or another (a recording re-encoded at its site).
    // Throws std::system_error when it cannot be begun.
    virtual std::unique_ptr<RecordingSink> create(std::int64_t archiveId,
                                                  const audiofile::Format &format) = 0;
    // None when the store holds no recording of the call in that format;
    // throws RecordingUnavailable when it holds one it cannot give back.
    virtual std::unique_ptr<RecordingSource> open(std::int64_t archiveId,
                                                  const audiofile::Format &format) = 0;
    // Removes the call's recording, whatever its format: whether there was
    // one. Throws std::system_error when one stays.
    virtual bool remove(std::int64_t archiveId) = 0;
    // The recordings it holds.
    virtual std::vector<HeldRecording> held() = 0;
};

// Where the folder keeps a call's recording: its archive id and its
// format's extension, never a name a site sent.
std::filesystem::path recordingPath(const std::filesystem::path &folder, std::int64_t archiveId,
                                    const audiofile::Format &format);

// The recordings as files of a folder, each written beside its place and
// renamed there once synced (outputfile's replacement file); a call's
// files in other formats go once it is in place.
std::unique_ptr<RecordingStore> folderRecordings(std::filesystem::path folder);

} // namespace archive
