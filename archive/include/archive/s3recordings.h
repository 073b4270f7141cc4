// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/recordingstore.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace archive {

// The object store's access key and secret, as its credentials file holds
// them: two lines, in a file its owner alone may read.
struct S3Credentials
{
    std::string accessKey;
    std::string secret;
};

// A credentials file, a bucket or an endpoint that cannot be used: what()
// says why, for the user, never the secret.
class S3SettingsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Refuses (S3SettingsError) a file that others than its owner may read, as
// a site's token file is refused, and one that is not two lines.
S3Credentials readS3Credentials(const std::filesystem::path &file);

// Where in an object store recordings are kept: the endpoint
// (http://HOST:PORT or https://…), its region, the bucket and the prefix
// every key begins with ("" or ending in '/').
struct S3Location
{
    std::string endpoint;
    std::string region = "us-east-1";
    std::string bucket;
    std::string prefix;
    S3Credentials credentials;

    // s3://BUCKET/PREFIX, as the options name it.
    std::string url() const;
};

// The bucket and prefix of "s3://BUCKET/PREFIX"; nothing when the text does
// not begin with s3://. Throws S3SettingsError for a bucket or prefix the
// archive does not take (a bucket is 3 to 63 of a-z, 0-9, '.' and '-'; a
// prefix is letters, digits and . _ - /).
std::optional<S3Location> s3Url(std::string_view text);

// Throws S3SettingsError unless the endpoint is an http:// or https:// URL
// without a path's query; the endpoint without a trailing '/'.
std::string s3Endpoint(std::string_view text);

// The recordings as objects of a bucket over S3's HTTP API (SigV4,
// path-style), each keyed by the prefix and the name the folder would
// give it (recordingPath). A recording is written to an unlinked file of
// `spool` as it arrives and PUT, with its SHA-256 for the store to check,
// only when kept; read back by ranged GETs; removed by DELETE. A store
// that cannot be reached, or answers 5xx, is RecordingStoreUnavailable.
std::unique_ptr<RecordingStore> s3Recordings(S3Location location, std::filesystem::path spool = {});

// Asks the bucket whether it is there for these credentials: throws
// S3SettingsError when the store refuses them or has no such bucket,
// RecordingStoreUnavailable when it cannot be reached now.
void checkS3Bucket(const S3Location &location);

} // namespace archive
