// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// An archive on a loopback port of its own that takes a site's batches and
// recordings as the real one does (any token), and misbehaves as a failing
// one is seen to: it answers an upload before reading its body and hangs up
// (as the archive does on a database error), or refuses a batch that holds
// a call it cannot take, naming the call (400, "calls[3].channel: …"). Plain
// sockets, so that it can hang up mid-request as no server library lets it.
class FakeArchive final
{
public:
    FakeArchive();
    ~FakeArchive();
    FakeArchive(const FakeArchive &) = delete;
    FakeArchive &operator=(const FakeArchive &) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The next `count` uploads are answered 500 at once, their bodies
    // unread, and the connection closed.
    void hangUpOnUploads(int count) { hangUps_ = count; }
    // A batch holding the call is answered 400, naming the call by its place
    // in the batch with `problem`, e.g. "channel: must be an integer from 1
    // to 30".
    void refuseCall(std::int64_t id, std::string problem);
    // Every batch is answered 400 with these words, naming no call.
    void refuseBatches(std::string error);

    // The ids of the calls taken, and of the recordings taken with their
    // sizes.
    std::set<std::int64_t> calls() const;
    std::map<std::int64_t, std::uint64_t> recordings() const;
    // Uploads hung up on, and batches refused.
    int hungUp() const { return hungUp_; }
    int refusedBatches() const { return refusedBatches_; }

private:
    void serve();
    void converse(int connection);
    // Whether the connection stays open for another request.
    bool answer(int connection, const std::string &method, const std::string &path,
                std::uint64_t length);
    std::string takeBatch(const std::string &body, int &status);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::atomic<int> hangUps_ = 0;
    std::atomic<int> hungUp_ = 0;
    std::atomic<int> refusedBatches_ = 0;
    mutable std::mutex mutex_;
    std::map<std::int64_t, std::string> refused_;
    std::string batchesRefused_;
    std::set<std::int64_t> calls_;
    std::map<std::int64_t, std::uint64_t> recordings_;
    std::thread serving_;
};
