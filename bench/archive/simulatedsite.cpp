// SPDX-License-Identifier: Apache-2.0
#include "simulatedsite.h"

#include "benchcalls.h"

#include "archive/accounts.h"
#include "archive/credentials.h"
#include "calljson/calljson.h"
#include "callrecord/time.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace bench {

namespace {

// The benchmark's calls are drawn from the call store benchmark's, spread
// over this many.
constexpr std::int64_t kDrawnCalls = 10'000'000;

// 127.1.x.y, x and y from the index: 200 sites to each x.
in_addr_t siteAddress(int index)
{
    return htonl((127U << 24) | (1U << 16) | (static_cast<std::uint32_t>(index / 200) << 8) |
                 static_cast<std::uint32_t>(index % 200 + 1));
}

} // namespace

SiteTaken &SiteTaken::operator+=(const SiteTaken &other)
{
    calls += other.calls;
    recordings += other.recordings;
    recordingBytes += other.recordingBytes;
    again += other.again;
    return *this;
}

calls::StoredCall siteCall(std::int64_t n, calls::Time seizure, const std::string &recording)
{
    calls::StoredCall stored;
    stored.call = benchCall(n % kDrawnCalls, kDrawnCalls).call;
    // Answer and end move by the same amount as the seizure, so ringing and talking times stay as
    // drawn: seized at 100 and answered at 105, a call moved to 1000 is answered at 1005.
    const calls::Time moved = seizure - stored.call.seizure;
    stored.call.seizure += moved;
    if (stored.call.answer)
        *stored.call.answer += moved;
    if (stored.call.end)
        *stored.call.end += moved;
    stored.id = seizure;
    // An unrecorded call keeps an empty hash, by which send() knows to skip its recording.
    if (!stored.call.recording.empty())
        stored.recordingSha256 = archive::sha256Hex(recording);
    return stored;
}

SimulatedSite::SimulatedSite(archive::Database &database, const std::string &name, int index,
                             const std::string &url)
    : name_(name), client_(url)
{
    const std::string token =
        database.transact([&](pqxx::work &work) { return archive::addSite(work, name); });
    token_ = {{"Authorization", "Bearer " + token}};
    client_.enable_server_certificate_verification(false);
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);
    client_.set_read_timeout(std::chrono::seconds(60));
    const in_addr_t address = siteAddress(index);
    // httplib calls this for each socket it opens, before connecting, so a reconnection also comes
    // from the site's address. The address is captured by value because the callback outlives the
    // constructor.
    client_.set_socket_options([address](int socket) {
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // The port stays zero, which lets the kernel choose a free one.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = address;
        // Else the site would send from the loopback's first address,
        // with every other site.
        if (::bind(socket, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
            std::perror("archive_scale_bench: a site's own address");
    });
}

// A 200 returns and a 4xx throws at once, as repeating it would not help. Other answers, or none,
// lead to another try after 50 ms, until a minute has passed since the first.
void SimulatedSite::untilTaken(const std::string &what,
                               const std::function<httplib::Result()> &request)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto answer = request();
        if (answer && answer->status == 200)
            return;
        if (answer && answer->status >= 400 && answer->status < 500) {
            throw std::runtime_error(what + " of " + name_ + " refused " +
                                     std::to_string(answer->status) + ": " + answer->body);
        }
        // Checked only between tries: a request under way is not cut short, so the wait can exceed
        // a minute by that request's own time.
        if (std::chrono::steady_clock::now() - start > std::chrono::minutes(1)) {
            throw std::runtime_error(what + " of " + name_ + " not taken in a minute: " +
                                     (answer ? answer->body : httplib::to_string(answer.error())));
        }
        ++taken_.again;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

SiteBatch batchOf(std::vector<calls::StoredCall> calls)
{
    // The body is made before the calls are moved from; the other way round it would describe an
    // emptied vector.
    std::string body = calls::callsJson(calls).dump();
    return {std::move(calls), std::move(body)};
}

// The batch goes first, so the archive has taken a call before its recording arrives under the
// call's id. Each count grows only after untilTaken() returns, so a request that ends in an
// exception is not counted as taken.
void SimulatedSite::send(const SiteBatch &batch, const std::string &recording)
{
    untilTaken("a batch", [&] {
        return client_.Post("/api/sites/calls", token_, batch.body, "application/json");
    });
    taken_.calls += static_cast<std::int64_t>(batch.calls.size());
    for (const calls::StoredCall &call : batch.calls) {
        if (recording.empty() || call.recordingSha256.empty())
            continue;
        untilTaken("a recording", [&] {
            return client_.Put("/api/sites/recordings/" + std::to_string(call.id), token_,
                               recording, "audio/wav");
        });
        ++taken_.recordings;
        taken_.recordingBytes += static_cast<std::int64_t>(recording.size());
    }
}

} // namespace bench
