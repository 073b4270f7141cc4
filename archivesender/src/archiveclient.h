// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archivesender/archiveurl.h"

#include "audiofile/formats.h"
#include "callstore/recordingreader.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace httplib {
class Client;
struct Request;
} // namespace httplib

namespace archivesender {

// The most of an answer read. The archive's answers are a few kilobytes at
// most (the ids of a batch's calls); an answer that goes on is cut there.
inline constexpr std::size_t kLargestAnswer = 1024 * 1024;

// The archive's answer to a request.
struct Reply
{
    // The HTTP status; 0 when there was none (no connection, a timeout, a
    // TLS failure), and `body` says why.
    int status = 0;
    std::string body;
    // The answer went on past kLargestAnswer: `body` is its start.
    bool cutShort = false;
};

// The site's side of the archive's API, over one kept-alive connection
// (TLS for https), the token as a bearer; or a connection a request, for a
// client that asks now and then and should hold none of the archive's
// connections between.
class ArchiveClient final
{
public:
    ArchiveClient(const ArchiveUrl &url, const std::string &token, std::chrono::seconds timeout,
                  bool keepAlive = true);
    ~ArchiveClient();
    ArchiveClient(const ArchiveClient &) = delete;
    ArchiveClient &operator=(const ArchiveClient &) = delete;

    // POST /api/sites/calls with a batch of calls as JSON.
    Reply postCalls(const std::string &json) { return postJson("/api/sites/calls", json); }
    // POST of a JSON body to one of the sites' routes, e.g. /api/sites/live.
    Reply postJson(const std::string &route, const std::string &json);
    // PUT /api/sites/recordings/<id> with the recording's bytes, read as
    // they go, as its format's MIME type. calls::RecordingUnreadable when
    // the file could not be read to its end.
    Reply putRecording(std::int64_t callId, const calls::RecordingReader &recording,
                       const audiofile::Format &format);
    // GET /api/sites/deletions: the archive's deletion orders for the site.
    Reply getDeletions();
    // POST /api/sites/deletions/<id> with the calls the site deleted.
    Reply confirmDeletion(std::int64_t id, const std::string &json);
    // Cuts a request in progress short; safe from another thread.
    void stop();

private:
    // Sends the request and reads at most kLargestAnswer of the answer:
    // the rest of a longer one is never read.
    Reply exchange(httplib::Request &request);

    std::unique_ptr<httplib::Client> client_;
    std::string path_;
};

} // namespace archivesender
