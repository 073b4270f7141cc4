// SPDX-License-Identifier: Apache-2.0
#include "archivesender/archiveurl.h"

#include <arpa/inet.h>

#include <charconv>

namespace archivesender {

namespace {

bool isLoopback(const std::string &host)
{
    if (host == "localhost" || host == "::1")
        return true;
    in_addr address = {};
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1 &&
           (ntohl(address.s_addr) >> 24) == 127;
}

int defaultPort(const std::string &scheme)
{
    return scheme == "https" ? 443 : 80;
}

} // namespace

std::string ArchiveUrl::origin() const
{
    // A colon here can only come from a bracketed address, as the parser cuts any other host at
    // its first colon. The brackets go back on so that the port stays distinct.
    const bool literalIPv6 = host.find(':') != std::string::npos;
    return scheme + "://" + (literalIPv6 ? '[' + host + ']' : host) + ':' + std::to_string(port);
}

ArchiveUrl parseArchiveUrl(std::string_view url)
{
    const auto fail = [&](const std::string &reason) {
        return BadArchiveUrl("the archive's URL " + std::string(url) + " " + reason);
    };
    ArchiveUrl parsed;
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos)
        throw fail("is not http://host or https://host");
    parsed.scheme = url.substr(0, schemeEnd);
    if (parsed.scheme != "http" && parsed.scheme != "https")
        throw fail("is not http://host or https://host");
    std::string_view rest = url.substr(schemeEnd + 3);
    const std::size_t pathStart = rest.find('/');
    std::string_view authority = rest.substr(0, pathStart);
    if (pathStart != std::string_view::npos)
        parsed.path = rest.substr(pathStart);
    // The path /site// becomes /site, and a lone / becomes empty, the same as no path.
    while (!parsed.path.empty() && parsed.path.back() == '/')
        parsed.path.pop_back();
    if (parsed.path.find_first_of("?#") != std::string::npos ||
        authority.find('@') != std::string_view::npos)
        throw fail("has a query, a fragment or a user: give only the host, port and path");

    std::string_view port;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            throw fail("has an unclosed [");
        parsed.host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(':'))
            throw fail("has something after its host");
        port = after.empty() ? after : after.substr(1);
    } else {
        // An IPv6 address without brackets fails here: ::1 is cut at its first colon and leaves no
        // host.
        const std::size_t colon = authority.find(':');
        parsed.host = authority.substr(0, colon);
        if (colon != std::string_view::npos)
            port = authority.substr(colon + 1);
    }
    if (parsed.host.empty())
        throw fail("has no host");
    parsed.port = defaultPort(parsed.scheme);
    if (!port.empty()) {
        const auto [end, error] =
            std::from_chars(port.data(), port.data() + port.size(), parsed.port);
        // from_chars stops at the first character it cannot use, so 80x is caught by where it
        // ended, and -1, which does parse, by the range.
        if (error != std::errc() || end != port.data() + port.size() || parsed.port < 1 ||
            parsed.port > 65535)
            throw fail("has a port that is not 1 to 65535");
    }
    if (parsed.scheme == "http" && !isLoopback(parsed.host))
        throw fail("is plain http to another machine: the token would travel in the clear; use "
                   "https");
    return parsed;
}

} // namespace archivesender
