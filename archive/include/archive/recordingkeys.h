// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace archive {

// A key file that cannot be used, or made: what() says why, for the user.
class KeyFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A key the recordings are encrypted with (libsodium's secretstream,
// XChaCha20-Poly1305), and its id: the first 8 bytes of its SHA-256, which
// each encrypted file names so that the archive knows which key it needs.
struct RecordingKey
{
    std::array<unsigned char, 32> bytes{};
    std::array<unsigned char, 8> id{};
    // The id as 16 hex digits, as messages name it.
    std::string idText() const;
};

// The key held by FILE: 64 hex digits on a line. Refused when others than
// its owner may read the file, as the key of every recording.
RecordingKey readRecordingKey(const std::filesystem::path &file);
// Makes a new random key in FILE, readable by its owner only; refuses a
// name that anything has.
void makeRecordingKey(const std::filesystem::path &file);

// The keys the archive is given: new recordings are encrypted with the
// current one (in the clear without one); the earlier ones decrypt the
// recordings not yet encrypted again with it.
struct RecordingKeys
{
    std::optional<RecordingKey> current;
    std::vector<RecordingKey> old;
};

} // namespace archive
