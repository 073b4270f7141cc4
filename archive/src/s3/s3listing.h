// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archive::s3 {

// A text as SigV4 encodes a query's value (RFC 3986's unreserved
// characters kept, every other byte %XX in capitals).
std::string uriEncoded(std::string_view text);

// One page of a ListObjectsV2 answer: its keys, and the token of the next
// page when it says it is truncated.
struct ListingPage
{
    std::vector<std::string> keys;
    std::optional<std::string> next;
};

// Throws std::system_error (EIO) for an answer that is not a listing.
ListingPage listingPage(std::string_view xml);

} // namespace archive::s3
