// SPDX-License-Identifier: Apache-2.0
#include "archive/recordingupload.h"

#include "archive/credentials.h"

#include <array>
#include <stdexcept>
#include <system_error>

namespace archive {

std::filesystem::path recordingPath(const std::filesystem::path &folder, std::int64_t archiveId,
                                    const audiofile::Format &format)
{
    return folder / (std::to_string(archiveId) + std::string(format.extension));
}

void removeReplacedRecordings(const std::filesystem::path &folder, std::int64_t archiveId,
                              const audiofile::Format &kept)
{
    for (const audiofile::Format &format : audiofile::formats()) {
        std::error_code ignored; // one that cannot go now is no recording the archive serves
        if (&format != &kept)
            std::filesystem::remove(recordingPath(folder, archiveId, format), ignored);
    }
}

const audiofile::Format &recordingFormat(const calls::StoredCall &call)
{
    const audiofile::Format *format = audiofile::formatOfFile(call.call.recording);
    if (!format)
        throw std::runtime_error("the recording " + call.call.recording + " of call " +
                                 std::to_string(call.id) + " is in no format the archive knows");
    return *format;
}

RecordingUpload::RecordingUpload(const std::filesystem::path &folder, std::int64_t archiveId,
                                 const audiofile::Format &format)
    : file_(recordingPath(folder, archiveId, format))
{
    if (const int error = file_.open(); error != 0)
        throw std::system_error(error, std::generic_category(),
                                "cannot create a file in " + folder.string());
    crypto_hash_sha256_init(&hash_);
}

RecordingUpload::~RecordingUpload() = default;

bool RecordingUpload::write(const char *data, std::size_t size)
{
    crypto_hash_sha256_update(&hash_, reinterpret_cast<const unsigned char *>(data), size);
    if (error_ == 0)
        error_ = file_.write(std::string_view(data, size));
    return error_ == 0;
}

RecordingUpload::Outcome RecordingUpload::keepIfHashIs(const std::string &expectedSha256)
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&hash_, digest.data());
    sha256_ = lowercaseHex(digest.data(), digest.size());
    if (error_ != 0)
        return Outcome::WriteFailed;
    if (sha256_ != expectedSha256)
        return Outcome::HashDiffers;
    if (error_ = file_.flush(); error_ == 0)
        error_ = file_.commit();
    return error_ == 0 ? Outcome::Kept : Outcome::WriteFailed;
}

} // namespace archive
