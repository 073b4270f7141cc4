// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

// An archive on a loopback port of its own that takes a site's batches and
// recordings as the real one does (any token), and misbehaves as a failing
// one is seen to: it answers an upload before reading its body and hangs up
// (as the archive does on a database error), or refuses a batch that holds
// a call it cannot take, naming the call (400, "calls[3].channel: …"). It
// orders deletions and takes their confirmations, or leaves them
// unanswered. Plain sockets, so that it can hang up mid-request as no
// server library lets it.
class FakeArchive final
{
public:
    // A call a site confirmed it deleted, as its confirmation names it.
    struct ConfirmedCall
    {
        std::int64_t id = 0;
        std::string start;
        // Empty when the site sent null.
        std::string recordingSha256;
        bool operator==(const ConfirmedCall &) const = default;
        friend void PrintTo(const ConfirmedCall &call, std::ostream *out)
        {
            *out << call.id << ' ' << call.start << ' ' << call.recordingSha256;
        }
    };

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

    // Orders the site to delete every call of the number seized before
    // 2100, none held: listed at GET /api/sites/deletions until the site
    // confirms it.
    void orderDeletion(std::int64_t id, std::string number);
    // The next `count` confirmations are read and never answered: the
    // archive waits until the site hangs up, as a site killed while it
    // waits for the answer does.
    void leaveConfirmationsUnanswered(int count) { unanswered_ = count; }

    // The ids of the calls taken, and of the recordings taken with their
    // sizes.
    std::set<std::int64_t> calls() const;
    std::map<std::int64_t, std::uint64_t> recordings() const;
    // Uploads hung up on, and batches refused.
    int hungUp() const { return hungUp_; }
    int refusedBatches() const { return refusedBatches_; }
    // Confirmations left unanswered, and the calls of each order confirmed.
    int confirmationsUnanswered() const { return confirmationsUnanswered_; }
    std::map<std::int64_t, std::vector<ConfirmedCall>> confirmations() const;

private:
    void serve();
    void converse(int connection);
    // Whether the connection stays open for another request.
    bool answer(int connection, const std::string &method, const std::string &path,
                std::uint64_t length);
    std::string takeBatch(const std::string &body, int &status);
    std::string deletionOrders() const;
    // Whether the confirmation of the order was taken.
    bool takeConfirmation(std::int64_t order, const std::string &body);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::atomic<int> hangUps_ = 0;
    std::atomic<int> hungUp_ = 0;
    std::atomic<int> refusedBatches_ = 0;
    std::atomic<int> unanswered_ = 0;
    std::atomic<int> confirmationsUnanswered_ = 0;
    mutable std::mutex mutex_;
    std::map<std::int64_t, std::string> refused_;
    std::string batchesRefused_;
    std::set<std::int64_t> calls_;
    std::map<std::int64_t, std::uint64_t> recordings_;
    // The orders not yet confirmed, by id, and the calls of those confirmed.
    std::map<std::int64_t, std::string> ordered_;
    std::map<std::int64_t, std::vector<ConfirmedCall>> confirmed_;
    std::thread serving_;
};
