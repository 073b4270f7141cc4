// SPDX-License-Identifier: Apache-2.0
#include "livestream.h"

using nlohmann::json;
using namespace std::chrono_literals;

// Keeps a streaming GET of /api/live open on a background thread and lets a test examine what has
// arrived. The thread's callbacks set status_ and append to text_ under mutex_, then notify
// changed_. events() parses the gathered text afresh at each call, while waitFor() and status()
// sleep on changed_ with a time limit. Destruction raises stopping_, stops the client and joins
// the thread.
livestate::Trunk trunkWithACall()
{
    livestate::Trunk trunk(1, "Placa 1");
    trunk.lineSignal(kAt, 0, 3, 0b0001);
    trunk.callIdentified(kAt + 1, 3, calls::Direction::Incoming, "1130302001", "4002");
    trunk.lineSignal(kAt + 2, 1, 3, 0b0101);
    return trunk;
}

LiveStream::LiveStream(httplib::Client client, httplib::Headers user) : client_(std::move(client))
{
    thread_ = std::thread([this, user] {
        const auto answer = client_.Get(
            "/api/live", user,
            [this](const httplib::Response &response) {
                const std::lock_guard lock(mutex_);
                status_ = response.status;
                changed_.notify_all();
                return true;
            },
            [this](const char *data, std::size_t size) {
                const std::lock_guard lock(mutex_);
                text_.append(data, size);
                changed_.notify_all();
                return !stopping_;
            });
        const std::lock_guard lock(mutex_);
        ended_ = true;
        // Fills in the status only where the response callback has not. A request that fails
        // without a response leaves 0, and status() then waits out its 5 s.
        if (answer && status_ == 0)
            status_ = answer->status;
        changed_.notify_all();
    });
}

LiveStream::~LiveStream()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    client_.stop();
    thread_.join();
}

std::vector<json> LiveStream::events()
{
    const std::lock_guard lock(mutex_);
    std::vector<json> found;
    for (std::size_t at = text_.find("data: "); at != std::string::npos;
         at = text_.find("data: ", at + 1)) {
        const std::size_t end = text_.find("\n\n", at);
        // An event still lacking its blank line is left for a later call.
        if (end == std::string::npos)
            break;
        found.push_back(json::parse(text_.substr(at + 6, end - at - 6)));
    }
    return found;
}

std::optional<json> LiveStream::waitFor(const std::function<bool(const json &)> &takes)
{
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until) {
        for (const json &event : events())
            if (takes(event))
                return event;
        std::unique_lock lock(mutex_);
        // The lock is taken only after events() has released it, so a notification in between is
        // missed; the 50 ms limit bounds that delay.
        changed_.wait_for(lock, 50ms);
    }
    return std::nullopt;
}

int LiveStream::status()
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return status_ != 0; });
    return status_;
}

const json *siteIn(const json &event, const std::string &name)
{
    for (const json &site : event["sites"])
        if (site["site"] == name)
            return &site;
    return nullptr;
}
