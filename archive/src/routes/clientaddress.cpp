// SPDX-License-Identifier: Apache-2.0
#include "routes/clientaddress.h"

#include <httplib.h>

#include <arpa/inet.h>

#include <array>

namespace archive {

namespace {

// Decides which address a request is put down to. The forwarded header counts only when the
// connection's peer is the configured proxy, as any client can send one, and then only its last
// entry. That entry must parse as IPv4 or IPv6; a name, an address with a port or nothing at all
// falls back to the peer.
bool isAddress(const std::string &text)
{
    std::array<unsigned char, sizeof(in6_addr)> address{};
    return ::inet_pton(AF_INET, text.c_str(), address.data()) == 1 ||
           ::inet_pton(AF_INET6, text.c_str(), address.data()) == 1;
}

} // namespace

std::string clientAddress(const httplib::Request &request, const std::string &trustedProxy)
{
    if (trustedProxy.empty() || request.remote_addr != trustedProxy ||
        !request.has_header("X-Forwarded-For"))
        return request.remote_addr;
    // The proxy appends the address it was reached from: the last one.
    const std::string forwarded = request.get_header_value("X-Forwarded-For");
    const auto comma = forwarded.rfind(',');
    const std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
    const auto first = last.find_first_not_of(' ');
    const auto end = last.find_last_not_of(' ');
    const std::string named =
        first == std::string::npos ? std::string() : last.substr(first, end - first + 1);
    return isAddress(named) ? named : request.remote_addr;
}

} // namespace archive
