// SPDX-License-Identifier: Apache-2.0
#include "archive/database.h"

namespace archive {

namespace {
// Connections kept idle beyond this are closed when given back.
constexpr std::size_t kIdleConnections = 8;
} // namespace

Database::Database(std::string connectionString) : connectionString_(std::move(connectionString))
{
    idle_.push_back(std::make_unique<pqxx::connection>(connectionString_));
}

Database::Lease::Lease(Database &owner) : database(owner)
{
    {
        const std::lock_guard lock(database.mutex_);
        if (!database.idle_.empty()) {
            connection = std::move(database.idle_.back());
            database.idle_.pop_back();
            kept = true;
        }
    }
    if (!connection || !connection->is_open()) {
        connection = std::make_unique<pqxx::connection>(database.connectionString_);
        kept = false;
    }
}

void Database::Lease::drop()
{
    connection.reset();
    const std::lock_guard lock(database.mutex_);
    database.idle_.clear();
}

Database::Lease::~Lease()
{
    if (!connection || !connection->is_open())
        return;
    const std::lock_guard lock(database.mutex_);
    if (database.idle_.size() < kIdleConnections)
        database.idle_.push_back(std::move(connection));
}

} // namespace archive
