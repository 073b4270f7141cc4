// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/database.h"
#include "callstore/storedcall.h"

#include <httplib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// What the archive took of a site's sending.
struct SiteTaken
{
    std::int64_t calls = 0;
    std::int64_t recordings = 0;
    std::int64_t recordingBytes = 0;
    // Requests sent again after an answer of 5xx or none.
    std::int64_t again = 0;

    SiteTaken &operator+=(const SiteTaken &other);
};

// A batch of calls and its body as a site sends it, made before it is sent.
struct SiteBatch
{
    std::vector<calls::StoredCall> calls;
    std::string body;
};
SiteBatch batchOf(std::vector<calls::StoredCall> calls);

// Call `n` of a site of the benchmark, seized at `seizure`: the call store
// benchmark's call `n` moved in time, its id the seizure in microseconds
// (so each call of a site seized a microsecond or more apart is its own).
// A recorded call carries the hash of `recording`.
calls::StoredCall siteCall(std::int64_t n, calls::Time seizure, const std::string &recording);

// A site of the benchmark, of a name new to the archive, made there with
// its token, sending
// through the archive's sites' API at `url` ("http://127.0.0.1:PORT" or
// "https://…", whose certificate is not checked) from a loopback address of
// its own, 127.1.x.y by `index`, as sites come each from their own address.
class SimulatedSite
{
public:
    SimulatedSite(archive::Database &database, const std::string &name, int index,
                  const std::string &url);
    SimulatedSite(const SimulatedSite &) = delete;
    SimulatedSite &operator=(const SimulatedSite &) = delete;

    const std::string &name() const { return name_; }
    // Sends the calls in one batch, then the recording of each recorded
    // call (none when `recording` is empty), as the archive sender does, each request again until
    // it is taken; a refusal (4xx) or a minute without an answer ends the benchmark.
    void send(const SiteBatch &batch, const std::string &recording);
    const SiteTaken &taken() const { return taken_; }

private:
    // The request sent until the archive answers it 200.
    void untilTaken(const std::string &what, const std::function<httplib::Result()> &request);

    std::string name_;
    httplib::Client client_;
    httplib::Headers token_;
    SiteTaken taken_;
};

} // namespace bench
