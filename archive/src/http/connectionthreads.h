// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace archive {

// The threads that serve the connections, one a connection: a thread is
// started when none is free, up to `most`, so that connections that wait
// (for a slow client, or to be refused) never hold up another's; beyond
// that the next connections wait their turn. shutdown() waits for every
// connection to end.
class ConnectionThreads final : public httplib::TaskQueue
{
public:
    explicit ConnectionThreads(std::size_t most);
    ~ConnectionThreads() override;

    void enqueue(std::function<void()> serve) override;
    void shutdown() override;

private:
    void work();

    std::size_t most_;
    std::mutex mutex_;
    std::condition_variable waiting_;
    std::deque<std::function<void()>> connections_;
    std::vector<std::thread> threads_;
    std::size_t free_ = 0;
    bool ending_ = false;
};

} // namespace archive
