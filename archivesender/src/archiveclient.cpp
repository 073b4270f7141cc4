// SPDX-License-Identifier: Apache-2.0
#include "archiveclient.h"

#include <httplib.h>

#include <algorithm>
#include <array>

namespace archivesender {

namespace {

// How long a connection to the archive may take to open.
constexpr auto kConnectTimeout = std::chrono::seconds(10);
// How much of a recording is read and written at a time.
constexpr std::size_t kRecordingSlice = 64 * 1024;

// An answer read whole, held to kLargestAnswer as exchange() holds one as
// it comes.
Reply replyOf(const httplib::Result &result)
{
    if (!result)
        return {0, httplib::to_string(result.error())};
    if (result->body.size() > kLargestAnswer)
        return {result->status, result->body.substr(0, kLargestAnswer), true};
    return {result->status, result->body};
}

} // namespace

ArchiveClient::ArchiveClient(const ArchiveUrl &url, const std::string &token,
                             std::chrono::seconds timeout, bool keepAlive)
    : client_(std::make_unique<httplib::Client>(url.origin())), path_(url.path)
{
    client_->set_bearer_token_auth(token);
    client_->set_keep_alive(keepAlive);
    // Each request goes at once, not after the acknowledgement of the one
    // before, which the archive delays (Nagle's algorithm): 40 ms a batch.
    client_->set_tcp_nodelay(true);
    client_->set_connection_timeout(std::min<std::chrono::seconds>(timeout, kConnectTimeout));
    client_->set_read_timeout(timeout);
    client_->set_write_timeout(timeout);
}

ArchiveClient::~ArchiveClient() = default;

Reply ArchiveClient::exchange(httplib::Request &request)
{
    Reply reply;
    request.response_handler = [&reply](const httplib::Response &response) {
        reply.status = response.status;
        return true;
    };
    request.content_receiver = [&reply](const char *data, std::size_t size, std::uint64_t,
                                        std::uint64_t) {
        reply.cutShort = reply.body.size() + size > kLargestAnswer;
        if (!reply.cutShort)
            reply.body.append(data, size);
        return !reply.cutShort;
    };
    const httplib::Result result = client_->send(request);
    if (reply.cutShort)
        return reply;
    if (!result)
        return {0, httplib::to_string(result.error())};
    return {result->status, std::move(reply.body)};
}

Reply ArchiveClient::postJson(const std::string &route, const std::string &json)
{
    httplib::Request request;
    request.method = "POST";
    request.path = path_ + route;
    request.set_header("Content-Type", "application/json");
    request.body = json;
    return exchange(request);
}

Reply ArchiveClient::putRecording(std::int64_t callId, const calls::RecordingReader &recording,
                                  const audiofile::Format &format)
{
    // Why the upload ended early, when it did on this side.
    std::string unreadable;
    bool connectionLost = false;
    const auto provide = [&](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
        std::array<char, kRecordingSlice> slice;
        std::size_t got = 0;
        try {
            got = recording.read(offset, slice.data(), std::min(length, slice.size()));
        } catch (const calls::RecordingUnreadable &error) {
            unreadable = error.what();
            return false;
        }
        if (got == 0) {
            unreadable = "it was cut short while it was sent";
            return false;
        }
        connectionLost = !sink.write(slice.data(), got);
        return !connectionLost;
    };
    Reply reply = replyOf(client_->Put(path_ + "/api/sites/recordings/" + std::to_string(callId),
                                       static_cast<std::size_t>(recording.size()), provide,
                                       std::string(format.mimeType)));
    // A file that cannot be read, or was cut short since it was opened, ends
    // the upload early: the archive then keeps nothing, and the recording
    // is the site's problem, not the archive's.
    if (!unreadable.empty())
        throw calls::RecordingUnreadable(unreadable);
    if (connectionLost)
        reply = {0, "it closed the connection while the recording was sent"};
    return reply;
}

Reply ArchiveClient::getDeletions()
{
    httplib::Request request;
    request.method = "GET";
    request.path = path_ + "/api/sites/deletions";
    return exchange(request);
}

Reply ArchiveClient::confirmDeletion(std::int64_t id, const std::string &json)
{
    httplib::Request request;
    request.method = "POST";
    request.path = path_ + "/api/sites/deletions/" + std::to_string(id);
    request.set_header("Content-Type", "application/json");
    request.body = json;
    return exchange(request);
}

void ArchiveClient::stop()
{
    client_->stop();
}

} // namespace archivesender
