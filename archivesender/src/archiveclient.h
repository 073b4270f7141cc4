// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archivesender/archiveurl.h"

#include "audiofile/formats.h"
#include "callstore/recordingreader.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace httplib {
class Client;
}

namespace archivesender {

// The archive's answer to a request.
struct Reply
{
    // The HTTP status; 0 when there was none (no connection, a timeout, a
    // TLS failure), and `body` says why.
    int status = 0;
    std::string body;
};

// The site's side of the archive's API, over one kept-alive connection
// (TLS for https), the token as a bearer.
class ArchiveClient final
{
public:
    ArchiveClient(const ArchiveUrl &url, const std::string &token, std::chrono::seconds timeout);
    ~ArchiveClient();
    ArchiveClient(const ArchiveClient &) = delete;
    ArchiveClient &operator=(const ArchiveClient &) = delete;

    // POST /api/sites/calls with a batch of calls as JSON.
    Reply postCalls(const std::string &json);
    // PUT /api/sites/recordings/<id> with the recording's bytes, read as
    // they go, as its format's MIME type.
    Reply putRecording(std::int64_t callId, const calls::RecordingReader &recording,
                       const audiofile::Format &format);
    // Cuts a request in progress short; safe from another thread.
    void stop();

private:
    std::unique_ptr<httplib::Client> client_;
    std::string path_;
};

} // namespace archivesender
