// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <pqxx/pqxx>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace archive {

// How many connections a Database keeps open for the next unit of work,
// and how many units of work run at once (0: as many as are asked for;
// else the next waits for one to end, so that one kind of request cannot
// take every connection PostgreSQL allows).
struct DatabasePool
{
    std::size_t kept = 32;
    std::size_t most = 0;
};

// The archive's PostgreSQL database, reached through a libpq connection
// string. Connections are opened as requests need them and kept for the
// next; each unit of work runs in one transaction on a connection of its
// own, so that the server's threads never share one.
class Database final
{
public:
    // Connects once, to refuse a database that cannot be reached at start.
    explicit Database(std::string connectionString, DatabasePool pool = {});
    // For a connection held apart from the units of work.
    const std::string &connectionString() const { return connectionString_; }
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // How many units of work wait for their turn (DatabasePool::most).
    std::size_t waitingForTurn();

    // Runs work(pqxx::work &) in a transaction and commits it; an exception
    // rolls it back and goes on to the caller. A connection kept from an
    // earlier unit of work may have ended since (PostgreSQL restarted, its
    // backend was ended): then the work, which it never committed, runs once
    // more on a new connection, and the other kept ones are dropped too.
    template <typename Work> auto transact(Work &&work)
    {
        for (bool again = true;; again = false) {
            Lease lease(*this);
            try {
                return run(lease, work);
            } catch (const pqxx::broken_connection &) {
                const bool wasKept = lease.kept;
                lease.drop();
                if (!wasKept || !again)
                    throw;
            }
        }
    }

private:
    // A connection taken from the idle ones (`kept`), or a new one; given
    // back when it is still open and was not dropped.
    struct Lease
    {
        explicit Lease(Database &database);
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        // The connection has ended: neither it nor the idle ones are kept.
        void drop();
        // The unit of work has ended: its place goes to the next, and its
        // connection, still open, to the idle ones unless enough are.
        void giveBack();
        Database &database;
        std::unique_ptr<pqxx::connection> connection;
        bool kept = false;
    };

    template <typename Work> static auto run(Lease &lease, Work &work)
    {
        pqxx::work transaction(*lease.connection);
        if constexpr (std::is_void_v<decltype(work(transaction))>) {
            work(transaction);
            transaction.commit();
        } else {
            auto result = work(transaction);
            transaction.commit();
            return result;
        }
    }

    std::string connectionString_;
    DatabasePool pool_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::size_t inUse_ = 0;
    std::size_t waiting_ = 0;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
};

} // namespace archive
