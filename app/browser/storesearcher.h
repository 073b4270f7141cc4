// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callquery.h"
#include "callstore/callstore.h"
#include "callstore/storedcall.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What one search found, or why it could not be made.
struct SearchResult
{
    std::vector<calls::StoredCall> calls;
    // Empty when the search was made.
    std::string error;
};

// Runs a browser's searches on a thread of its own, over its own read-only
// connection to the store, so that a slow search never holds up the window.
// Only the newest search waits: one asked for while another waits takes its
// place, as the user's last keystroke makes the ones before it stale.
class StoreSearcher final
{
public:
    // Called on the searcher's thread with the ticket the search was asked with.
    using Delivery = std::function<void(std::uint64_t ticket, SearchResult result)>;

    StoreSearcher(std::filesystem::path store, Delivery deliver);
    // Waits for the search under way, if any.
    ~StoreSearcher();
    StoreSearcher(const StoreSearcher &) = delete;
    StoreSearcher &operator=(const StoreSearcher &) = delete;

    void search(std::uint64_t ticket, calls::CallQuery query);

private:
    struct Request
    {
        std::uint64_t ticket = 0;
        calls::CallQuery query;
    };

    void run();
    SearchResult searchStore(const calls::CallQuery &query);

    const std::filesystem::path file_;
    const Delivery deliver_;
    // Opened on the searcher's thread at its first search, and again after
    // a failure: the store may not exist yet when the browser opens.
    std::optional<calls::CallStore> store_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Request> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};
