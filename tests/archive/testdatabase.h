// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/database.h"

#include <memory>
#include <string>

// A database of its own for one test, in the private cluster whose
// connection string is E1ARCHIVE_TEST_SERVER (tests/archive/postgres.sh);
// dropped when the test ends.
class TestDatabase final
{
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const std::string &connectionString() const { return connection_; }
    // The database, made an archive of the current schema.
    archive::Database &archive();
    // A statement of the test's own, outside the archive's code.
    void execute(const std::string &sql);

private:
    std::string server_;
    std::string name_;
    std::string connection_;
    std::unique_ptr<archive::Database> archive_;
};
