// SPDX-License-Identifier: Apache-2.0
#include "archive/credentials.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace archive {

// Hashes and checks passwords, makes random secrets and digests text, all through libsodium.
// startSodium comes first, because the library must be initialised before its other functions are
// used. A password hash is a string that carries its own salt and cost settings, so checking needs
// nothing else. Secrets and SHA-256 digests go through lowercaseHex and come out as 64 characters.
void startSodium()
{
    // sodium_init gives 1 when it has already run, so calling this twice is no error.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

std::string hashPassword(std::string_view password)
{
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    if (crypto_pwhash_str(hash.data(), password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("not enough memory to hash a password");
    return hash.data();
}

bool passwordMatches(const std::string &hash, std::string_view password)
{
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string lowercaseHex(const unsigned char *bytes, std::size_t size)
{
    // One byte more than the digits, for the terminating zero that sodium_bin2hex writes; pop_back
    // takes it off again.
    std::string text(size * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

std::string newSecret()
{
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return lowercaseHex(bytes.data(), bytes.size());
}

std::string sha256Hex(std::string_view text)
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char *>(text.data()),
                       text.size());
    return lowercaseHex(digest.data(), digest.size());
}

} // namespace archive
