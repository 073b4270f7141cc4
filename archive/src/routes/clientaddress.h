// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace httplib {
struct Request;
}

namespace archive {

// Who sent the request: its peer, or behind the trusted proxy (empty:
// none) the address the proxy appended to X-Forwarded-For.
std::string clientAddress(const httplib::Request &request, const std::string &trustedProxy);

} // namespace archive
