// SPDX-License-Identifier: Apache-2.0
#include "archive/recordingkeys.h"

#include "archive/credentials.h"
#include "outputfile/newfile.h"
#include "outputfile/writeall.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace archive {

namespace {

// Reads and makes the file that holds a recordings' key as hex text. Reading checks the file's
// kind and permissions before its contents, then derives the key's id from the key's bytes. Making
// draws a random key and ends either with the whole line synced to disk or with a KeyFileError and
// the unfinished file removed.
static_assert(sizeof(RecordingKey::bytes) == crypto_secretstream_xchacha20poly1305_KEYBYTES);

// A key's file is a line of 64 hex digits; anything far longer is not one.
constexpr std::size_t kLongestKeyFile = 1024;

// The id is the leading bytes of the key's SHA-256, so the same key gets the same id wherever it
// is read, and the id does not show the key.
RecordingKey keyOf(const std::array<unsigned char, 32> &bytes)
{
    RecordingKey key;
    key.bytes = bytes;
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
    std::copy_n(digest.begin(), key.id.size(), key.id.begin());
    return key;
}

} // namespace

std::string RecordingKey::idText() const
{
    return lowercaseHex(id.data(), id.size());
}

RecordingKey readRecordingKey(const std::filesystem::path &file)
{
    struct stat status = {};
    if (::stat(file.c_str(), &status) != 0)
        throw KeyFileError("cannot read the recordings' key " + file.string() + ": " +
                           std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        throw KeyFileError("the recordings' key " + file.string() + " is not a regular file");
    // One bit for group or others is enough to refuse: 0640 fails, while 0600 and 0400 pass.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw KeyFileError("the recordings' key " + file.string() +
                           " may be used by others than its owner: make it readable by the "
                           "service's user only (chmod 600)");
    std::ifstream in(file, std::ios::binary);
    std::string text(kLongestKeyFile, '\0');
    // A key's file is shorter than the buffer, so this read normally ends with the eof and fail
    // bits set. Only bad() means a real error, and gcount() tells how much came.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad())
        throw KeyFileError("cannot read the recordings' key " + file.string());
    text.resize(static_cast<std::size_t>(in.gcount()));
    // For an empty or all-blank text the search gives npos, and npos + 1 is 0: everything is
    // erased and the length check below refuses it.
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    std::array<unsigned char, 32> bytes{};
    std::size_t length = 0;
    if (text.size() != bytes.size() * 2 ||
        sodium_hex2bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                       nullptr) != 0 ||
        length != bytes.size())
        throw KeyFileError(file.string() + " holds no recordings' key (a line of 64 hex digits, as "
                                           "e1archive --make-key writes it)");
    RecordingKey key = keyOf(bytes);
    sodium_memzero(bytes.data(), bytes.size());
    return key;
}

void makeRecordingKey(const std::filesystem::path &file)
{
    std::array<unsigned char, 32> bytes{};
    crypto_secretstream_xchacha20poly1305_keygen(bytes.data());
    std::string text = lowercaseHex(bytes.data(), bytes.size()) + '\n';
    sodium_memzero(bytes.data(), bytes.size());
    const int descriptor = outputfile::createNew(file);
    if (descriptor < 0)
        throw KeyFileError("cannot make the key " + file.string() + ": " + std::strerror(errno));
    // Nothing is in it before only its owner may read it.
    int error = ::fchmod(descriptor, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
    if (error == 0)
        error = outputfile::writeAll(descriptor, text);
    if (error == 0 && ::fsync(descriptor) != 0)
        error = errno;
    // The hex text is the key as well, so it is wiped whether or not the writing succeeded.
    sodium_memzero(text.data(), text.size());
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    // The removal's own error is ignored, so that the message tells the first thing that failed.
    if (error != 0) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        throw KeyFileError("cannot write the key " + file.string() + ": " + std::strerror(error));
    }
}

} // namespace archive
