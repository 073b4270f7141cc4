// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace archivesender {

// Where the archive answers: http or https, a host, a port and the path
// its API lies under ("" at the root, else "/prefix" behind a proxy).
struct ArchiveUrl
{
    std::string scheme;
    std::string host;
    int port = 0;
    std::string path;

    // scheme://host:port, as the HTTP client takes it.
    std::string origin() const;
};

// A URL the sender will not use: what() says why, for the user.
class BadArchiveUrl : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// Reads http[s]://host[:port][/path]. Plain http is refused for any host
// but this machine's loopback: the token would cross the network in the
// clear.
ArchiveUrl parseArchiveUrl(std::string_view url);

} // namespace archivesender
