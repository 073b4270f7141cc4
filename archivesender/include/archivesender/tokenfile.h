// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace archivesender {

// A file holding a secret cannot be used: what() says why, for the user.
class UnsafeSecretFile : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Refuses a file that others than its owner may read (group or others
// have read permission), or that is not a regular file; the refusal names
// what the file holds.
void checkOwnerOnly(const std::filesystem::path &file,
                    std::string_view holds = "the archive's token");

// The site's token from a file of its own, checked by checkOwnerOnly:
// the file's text without the line's end and blanks around it.
std::string readTokenFile(const std::filesystem::path &file);

} // namespace archivesender
