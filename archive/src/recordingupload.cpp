// SPDX-License-Identifier: Apache-2.0
#include "archive/recordingupload.h"

#include "archive/credentials.h"
#include "outputfile/newfile.h"

#include <array>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace archive {

std::filesystem::path recordingPath(const std::filesystem::path &folder, std::int64_t archiveId)
{
    return folder / (std::to_string(archiveId) + ".wav");
}

RecordingUpload::RecordingUpload(const std::filesystem::path &folder, std::int64_t archiveId)
    : temporary_(folder /
                 ("." + std::to_string(archiveId) + "-" + newSecret().substr(0, 16) + ".part")),
      target_(recordingPath(folder, archiveId)), descriptor_(outputfile::createNew(temporary_))
{
    if (descriptor_ < 0)
        throw std::system_error(errno, std::generic_category(),
                                "cannot create " + temporary_.string());
    crypto_hash_sha256_init(&hash_);
}

RecordingUpload::~RecordingUpload()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

bool RecordingUpload::write(const char *data, std::size_t size)
{
    crypto_hash_sha256_update(&hash_, reinterpret_cast<const unsigned char *>(data), size);
    while (size > 0 && !failed_) {
        const ssize_t written = ::write(descriptor_, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        failed_ = written <= 0;
        if (!failed_) {
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }
    return !failed_;
}

RecordingUpload::Outcome RecordingUpload::keepIfHashIs(const std::string &expectedSha256)
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&hash_, digest.data());
    sha256_ = lowercaseHex(digest.data(), digest.size());
    if (failed_)
        return Outcome::WriteFailed;
    if (sha256_ != expectedSha256)
        return Outcome::HashDiffers;
    if (::fsync(descriptor_) != 0)
        return Outcome::WriteFailed;
    ::close(descriptor_);
    descriptor_ = -1;
    std::error_code error;
    std::filesystem::rename(temporary_, target_, error);
    if (error) {
        std::filesystem::remove(temporary_, error);
        return Outcome::WriteFailed;
    }
    return Outcome::Kept;
}

} // namespace archive
