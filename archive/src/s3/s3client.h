// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/s3recordings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace archive::s3 {

// What a HEAD tells of an object.
struct ObjectHead
{
    std::uint64_t size = 0;
};

// One request and what came back of it (s3client.cpp).
struct Exchange;

// S3's requests on the objects of one bucket, each signed by libcurl's
// SigV4 with the location's credentials. Thread-safe: each request takes
// a connection of its own from those kept between requests. The store's
// refusals (4xx) are std::system_error, its failures and a store that
// cannot be reached RecordingStoreUnavailable; neither names the secret.
class Client final
{
public:
    explicit Client(S3Location location);
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    const S3Location &location() const { return location_; }

    // Sends `size` bytes of the file `descriptor` from its start, whose
    // SHA-256 is `sha256` (hex): the store refuses the object unless its
    // bytes are that.
    void put(const std::string &key, int descriptor, std::uint64_t size, const std::string &sha256);
    // None when there is no such object.
    std::optional<ObjectHead> head(const std::string &key);
    // Exactly `length` bytes from `first`, of an object of `size` bytes:
    // RecordingUnavailable when it has another size now, or fewer come.
    std::vector<char> getRange(const std::string &key, std::uint64_t first, std::uint64_t length,
                               std::uint64_t size);
    void remove(const std::string &key);
    // The keys that begin with `prefix`, every page of the listing.
    std::vector<std::string> list(const std::string &prefix);
    // S3SettingsError when the bucket is not there for these credentials.
    void checkBucket();

private:
    struct Handle;
    std::unique_ptr<Handle> take();
    void giveBack(std::unique_ptr<Handle> handle);
    // Performs the exchange; its status, or RecordingStoreUnavailable when
    // no answer came or it is 5xx.
    long perform(Exchange &exchange);
    std::string objectUrl(const std::string &key) const;

    S3Location location_;
    std::string signing_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Handle>> idle_;
};

} // namespace archive::s3
