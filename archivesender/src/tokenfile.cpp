// SPDX-License-Identifier: Apache-2.0
#include "archivesender/tokenfile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace archivesender {

namespace {
// A token is a line of a few dozen characters; anything far longer is not one.
constexpr std::size_t kLongestToken = 4096;
} // namespace

// Throws unless the file is a regular one that neither group nor others may read: mode 0600 or
// 0400 passes, 0640 does not. stat() follows a link, so the target's mode counts.
void checkOwnerOnly(const std::filesystem::path &file, std::string_view holds)
{
    struct stat status = {};
    if (::stat(file.c_str(), &status) != 0)
        throw UnsafeSecretFile("cannot read " + file.string() + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        throw UnsafeSecretFile(file.string() + " is not a regular file");
    if ((status.st_mode & (S_IRGRP | S_IROTH)) != 0)
        throw UnsafeSecretFile(
            file.string() + " may be read by others than its owner, and it holds " +
            std::string(holds) + ": make it readable by its owner only (chmod 600)");
}

// Checks the permissions before opening the file, so a token that others may read is refused, not
// used.
std::string readTokenFile(const std::filesystem::path &file)
{
    checkOwnerOnly(file);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw UnsafeSecretFile("cannot read " + file.string() + ": " + std::strerror(errno));
    std::string token(std::istreambuf_iterator<char>(in), {});
    const char *blanks = " \t\r\n";
    // A file of blanks alone is emptied here; the next search then finds nothing, and npos + 1
    // wraps to 0, a valid position.
    token.erase(0, token.find_first_not_of(blanks));
    token.erase(token.find_last_not_of(blanks) + 1);
    // The ends are trimmed by now, so a blank still found lies inside, as with two lines.
    if (token.empty() || token.size() > kLongestToken ||
        token.find_first_of(blanks) != std::string::npos)
        throw UnsafeSecretFile(file.string() + " does not hold a token (one line, no blanks)");
    return token;
}

} // namespace archivesender
