// SPDX-License-Identifier: Apache-2.0
#include "archive/database.h"

namespace archive {

// Lends out PostgreSQL connections, with a ceiling on how many are lent at once. A Lease waits for
// its turn, takes an idle connection or opens one, and on destruction gives back the turn and, if
// there is room, the connection. The mutex guards the idle list and both counters.
Database::Database(std::string connectionString, DatabasePool pool)
    : connectionString_(std::move(connectionString)), pool_(pool)
{
    idle_.push_back(std::make_unique<pqxx::connection>(connectionString_));
}

std::size_t Database::waitingForTurn()
{
    const std::lock_guard lock(mutex_);
    return waiting_;
}

Database::Lease::Lease(Database &owner) : database(owner)
{
    {
        std::unique_lock lock(database.mutex_);
        ++database.waiting_;
        // A most of 0 sets no ceiling, so the wait ends at once.
        database.free_.wait(lock, [this] {
            return database.pool_.most == 0 || database.inUse_ < database.pool_.most;
        });
        --database.waiting_;
        ++database.inUse_;
        if (!database.idle_.empty()) {
            connection = std::move(database.idle_.back());
            database.idle_.pop_back();
            kept = true;
        }
    }
    // Connecting happens outside the lock, so a slow server does not hold up the other leases.
    if (!connection || !connection->is_open()) {
        try {
            connection = std::make_unique<pqxx::connection>(database.connectionString_);
        } catch (...) {
            // The destructor does not run when a constructor throws, so the turn is given back
            // here.
            giveBack();
            throw;
        }
        kept = false;
    }
}

void Database::Lease::giveBack()
{
    const std::lock_guard lock(database.mutex_);
    --database.inUse_;
    if (connection && connection->is_open() && database.idle_.size() < database.pool_.kept)
        database.idle_.push_back(std::move(connection));
    database.free_.notify_one();
}

void Database::Lease::drop()
{
    // The destructor still calls giveBack, which then finds no connection and just frees the turn.
    connection.reset();
    const std::lock_guard lock(database.mutex_);
    database.idle_.clear();
}

Database::Lease::~Lease()
{
    giveBack();
}

} // namespace archive
