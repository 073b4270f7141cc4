// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/recordingstore.h"
#include "audiofile/formats.h"
#include "callstore/storedcall.h"

#include <sodium.h>

#include <cstdint>
#include <memory>
#include <string>

namespace archive {
// The format of a call's recording, by the extension of the name its site
// gave it. Throws std::runtime_error when no format has that extension:
// the archive does not guess.
const audiofile::Format &recordingFormat(const calls::StoredCall &call);

// A recording as it arrives: written to the recordings' store and hashed
// on the way; kept as the call's only when its SHA-256 is the call's, else
// dropped, as it is when the upload stops half-way.
class RecordingUpload final
{
public:
    // Throws std::system_error when the store cannot begin it.
    RecordingUpload(RecordingStore &store, std::int64_t archiveId, const audiofile::Format &format);
    ~RecordingUpload();
    RecordingUpload(const RecordingUpload &) = delete;
    RecordingUpload &operator=(const RecordingUpload &) = delete;

    // False once writing has failed.
    bool write(const char *data, std::size_t size);
    // The system's error number of a failed write, sync or rename; 0.
    int error() const { return error_; }
    enum class Outcome { Kept, HashDiffers, WriteFailed, StoreUnavailable };
    // Kept: the whole recording was written and put in place because its
    // hash is `expectedSha256`. StoreUnavailable: the store could not take
    // it now (RecordingStoreUnavailable). Otherwise it is dropped; sha256()
    // tells what arrived.
    Outcome keepIfHashIs(const std::string &expectedSha256);
    const std::string &sha256() const { return sha256_; }
    // Why it was not kept, for the log: the system's error or the store's.
    const std::string &failure() const { return failure_; }

private:
    std::unique_ptr<RecordingSink> sink_;
    int error_ = 0;
    std::string failure_;
    crypto_hash_sha256_state hash_{};
    std::string sha256_;
};

} // namespace archive
