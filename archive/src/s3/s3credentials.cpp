// SPDX-License-Identifier: Apache-2.0
#include "archive/s3recordings.h"

#include "archivesender/tokenfile.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace archive {

namespace {

// Two lines of a few dozen characters each; anything far longer is not
// a credentials file.
constexpr std::size_t kLongestFile = 4096;

// Cuts the first line off the front of the text and returns it, so that calls one after another
// read the file downwards. Without a line break it takes all that is left, and a further call on
// the empty text returns an empty line. A carriage return before the break is dropped.
std::string lineOf(std::string &text)
{
    const auto end = text.find('\n');
    std::string line = text.substr(0, end);
    text.erase(0, end == std::string::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

bool usable(const std::string &line)
{
    // Visible ASCII only: a space inside a key, a tab or a byte above 126 fails, whether char is
    // signed or not.
    return !line.empty() &&
           std::all_of(line.begin(), line.end(), [](char c) { return c > ' ' && c <= '~'; });
}

} // namespace

S3Credentials readS3Credentials(const std::filesystem::path &file)
{
    try {
        archivesender::checkOwnerOnly(file, "the object store's secret");
    } catch (const archivesender::UnsafeSecretFile &refused) {
        throw S3SettingsError(refused.what());
    }
    std::ifstream in(file, std::ios::binary);
    // One byte more than the limit, so that a longer file shows itself by filling the buffer.
    std::string text(kLongestFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets only the end and fail bits, which is the usual case and
    // no error here.
    if (in.bad() || !in.is_open())
        throw S3SettingsError("cannot read " + file.string() + ": " + std::strerror(errno));
    text.resize(static_cast<std::size_t>(in.gcount()));
    const bool tooLong = text.size() > kLongestFile;
    // Braces evaluate their items from left to right, so the first line becomes the access key and
    // the second the secret; arguments in parentheses would have no such order.
    S3Credentials credentials{lineOf(text), lineOf(text)};
    // Empty lines at the end are tolerated, while any other character after the second line
    // refuses the file.
    const bool rest = text.find_first_not_of("\r\n") != std::string::npos;
    sodium_memzero(text.data(), text.size());
    if (tooLong || rest || !usable(credentials.accessKey) || !usable(credentials.secret))
        throw S3SettingsError(file.string() +
                              " does not hold the object store's credentials: its access key "
                              "on the first line, its secret on the second, nothing else");
    return credentials;
}

} // namespace archive
