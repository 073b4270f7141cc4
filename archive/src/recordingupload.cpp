// SPDX-License-Identifier: Apache-2.0
#include "archive/recordingupload.h"

#include "archive/credentials.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace archive {

// Takes in a recording piece by piece, hashing it on the way to the store's sink, and keeps it
// only if the whole has the expected SHA-256. The pieces go to write in order, then keepIfHashIs
// is called once, as it finishes the hash. The first write error stops further writing and ends in
// WriteFailed. recordingFormat finds the format from the recording's file name and throws when
// none fits.
const audiofile::Format &recordingFormat(const calls::StoredCall &call)
{
    const audiofile::Format *format = audiofile::formatOfFile(call.call.recording);
    if (!format)
        throw std::runtime_error("the recording " + call.call.recording + " of call " +
                                 std::to_string(call.id) + " is in no format the archive knows");
    return *format;
}

RecordingUpload::RecordingUpload(RecordingStore &store, std::int64_t archiveId,
                                 const audiofile::Format &format)
    : sink_(store.create(archiveId, format))
{
    crypto_hash_sha256_init(&hash_);
}

RecordingUpload::~RecordingUpload() = default;

bool RecordingUpload::write(const char *data, std::size_t size)
{
    crypto_hash_sha256_update(&hash_, reinterpret_cast<const unsigned char *>(data), size);
    if (error_ == 0)
        error_ = sink_->write(std::string_view(data, size));
    return error_ == 0;
}

RecordingUpload::Outcome RecordingUpload::keepIfHashIs(const std::string &expectedSha256)
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&hash_, digest.data());
    sha256_ = lowercaseHex(digest.data(), digest.size());
    // A write error goes before a differing hash, so a store that failed is reported as
    // WriteFailed even if the data was wrong too.
    if (error_ == 0 && sha256_ != expectedSha256)
        return Outcome::HashDiffers;
    // keep() can fail by its returned error or by throwing; both ways end in an outcome with its
    // failure text.
    try {
        if (error_ == 0)
            error_ = sink_->keep();
    } catch (const RecordingStoreUnavailable &unavailable) {
        failure_ = unavailable.what();
        return Outcome::StoreUnavailable;
    } catch (const std::system_error &refused) {
        error_ = refused.code().value();
        failure_ = refused.what();
        return Outcome::WriteFailed;
    }
    if (error_ == 0)
        return Outcome::Kept;
    failure_ = std::strerror(error_);
    return Outcome::WriteFailed;
}

} // namespace archive
