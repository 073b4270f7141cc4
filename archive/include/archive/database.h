// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <pqxx/pqxx>

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace archive {

// The archive's PostgreSQL database, reached through a libpq connection
// string. Connections are opened as requests need them and kept for the
// next; each unit of work runs in one transaction on a connection of its
// own, so that the server's threads never share one.
class Database final
{
public:
    // Connects once, to refuse a database that cannot be reached at start.
    explicit Database(std::string connectionString);
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Runs work(pqxx::work &) in a transaction and commits it; an exception
    // rolls it back and goes on to the caller.
    template <typename Work> auto transact(Work &&work)
    {
        Lease lease(*this);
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

private:
    // A connection taken from the idle ones, or a new one; given back when
    // it is still open.
    struct Lease
    {
        explicit Lease(Database &database);
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        Database &database;
        std::unique_ptr<pqxx::connection> connection;
    };

    std::string connectionString_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
};

} // namespace archive
