// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace archive {

// Readies libsodium; throws std::runtime_error when it cannot start.
void startSodium();

// A password's Argon2id hash in libsodium's text form (algorithm, limits and
// salt included), at libsodium's interactive limits.
std::string hashPassword(std::string_view password);
bool passwordMatches(const std::string &hash, std::string_view password);

// 32 random bytes as 64 lowercase hex digits: a site's token, a session's id.
std::string newSecret();
// Bytes as lowercase hex digits.
std::string lowercaseHex(const unsigned char *bytes, std::size_t size);
// SHA-256 of a text, lowercase hex: how tokens and session ids are kept.
std::string sha256Hex(std::string_view text);

} // namespace archive
