// SPDX-License-Identifier: Apache-2.0
#include "archivesender/archiveurl.h"

#include "casenames.h"

#include <gtest/gtest.h>

namespace archivesender {
namespace {

// Checks parseArchiveUrl from both sides: addresses it takes, with the origin and path read from
// them, and addresses it refuses, with the words of the refusal. Each side has a case struct, a
// fixture that adds nothing to GoogleTest's, one test body and a list of cases. A refusal comes as
// a BadArchiveUrl exception.
struct UrlCase
{
    std::string name;
    std::string url;
    std::string origin;
    // Without a closing slash: /e1/ gives /e1, and a URL with no path gives an empty string.
    std::string path;
};

class ArchiveUrlTest : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(ArchiveUrlTest, ReadsTheOriginAndThePath)
{
    const ArchiveUrl url = parseArchiveUrl(GetParam().url);
    EXPECT_EQ(url.origin(), GetParam().origin);
    EXPECT_EQ(url.path, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, ArchiveUrlTest,
    ::testing::Values(
        UrlCase{"Https", "https://archive.example", "https://archive.example:443", ""},
        UrlCase{"HttpsWithPortAndPath", "https://archive.example:8443/e1/",
                "https://archive.example:8443", "/e1"},
        UrlCase{"HttpToLoopback", "http://127.0.0.1:8080", "http://127.0.0.1:8080", ""},
        UrlCase{"HttpToLocalhost", "http://localhost/archive", "http://localhost:80", "/archive"},
        UrlCase{"HttpToIPv6Loopback", "http://[::1]:8080", "http://[::1]:8080", ""}),
    byName);

struct RefusedUrl
{
    std::string name;
    std::string url;
    // Only the end of the message; the test puts the fixed opening and the URL before it.
    std::string reason;
};

class RefusedArchiveUrlTest : public ::testing::TestWithParam<RefusedUrl>
{
};

TEST_P(RefusedArchiveUrlTest, SaysWhy)
{
    try {
        parseArchiveUrl(GetParam().url);
        // Reached only when nothing was thrown: without it, a URL wrongly taken would pass with
        // nothing checked.
        ADD_FAILURE() << GetParam().url << " was taken";
    } catch (const BadArchiveUrl &error) {
        EXPECT_EQ(error.what(), "the archive's URL " + GetParam().url + " " + GetParam().reason);
    }
}

// Port 0 stands just below the range, and a user, a query and a fragment share one reason.
INSTANTIATE_TEST_SUITE_P(
    Urls, RefusedArchiveUrlTest,
    ::testing::Values(
        RefusedUrl{"PlainHttpAcrossTheNetwork", "http://archive.example",
                   "is plain http to another machine: the token would travel in the clear; use "
                   "https"},
        RefusedUrl{"PlainHttpToAnAddressOutsideLoopback", "http://10.0.0.7:8080",
                   "is plain http to another machine: the token would travel in the clear; use "
                   "https"},
        RefusedUrl{"NoScheme", "archive.example", "is not http://host or https://host"},
        RefusedUrl{"OtherScheme", "ftp://archive.example", "is not http://host or https://host"},
        RefusedUrl{"NoHost", "https://:443", "has no host"},
        RefusedUrl{"PortOutOfRange", "https://archive.example:0",
                   "has a port that is not 1 to 65535"},
        RefusedUrl{"PortNotANumber", "https://archive.example:https",
                   "has a port that is not 1 to 65535"},
        RefusedUrl{"AUser", "https://site@archive.example",
                   "has a query, a fragment or a user: give only the host, port and path"},
        RefusedUrl{"AQuery", "https://archive.example/?token=x",
                   "has a query, a fragment or a user: give only the host, port and path"}),
    byName);

} // namespace
} // namespace archivesender
