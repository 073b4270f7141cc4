// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/recordingkeys.h"
#include "archive/recordingstore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace archive {

// The recordings encrypted at rest around another store (the folder): each
// recording in chunks of 64 KB, each chunk a secretstream of its own under
// the current key, bound to its recording, its place and whether it is
// the last, so that a part of a recording is read by decrypting only the
// chunks that hold it, and a chunk moved, dropped or changed is found.
// Without a current key recordings are written in the clear. A recording
// encrypted with a key it was not given is RecordingUnavailable, never
// given back as it is; one in the clear (kept before encryption) is read
// as it is.
class EncryptedRecordings final : public RecordingStore
{
public:
    EncryptedRecordings(std::unique_ptr<RecordingStore> inner, RecordingKeys keys);

    std::unique_ptr<RecordingSink> create(std::int64_t archiveId,
                                          const audiofile::Format &format) override;
    std::unique_ptr<RecordingSource> open(std::int64_t archiveId,
                                          const audiofile::Format &format) override;
    bool remove(std::int64_t archiveId) override;
    std::vector<HeldRecording> held() override;

    // Encrypts with the current key every recording that is not yet (in
    // the clear, or under an old key), each written anew and put in
    // place of the old one once whole: a run stopped half-way is run
    // again. Told, one recording at a time, what was done (`changed`) or
    // why it could not be.
    struct Reencrypted
    {
        int changed = 0;
        int already = 0;
        std::vector<std::string> failures;
    };
    Reencrypted reencryptAll(const std::function<void(std::int64_t archiveId)> &changed);

private:
    std::unique_ptr<RecordingStore> inner_;
    RecordingKeys keys_;
};

} // namespace archive
