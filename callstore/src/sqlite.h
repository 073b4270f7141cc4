// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over SQLite's C API: a connection, its prepared
// statements and transactions. Values reach SQL only through bound
// parameters.
namespace calls::sql {

// SQLite's result code beside its message.
class Error : public std::runtime_error
{
public:
    Error(int code, const std::string &message) : std::runtime_error(message), code_(code) {}
    // The primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT, …).
    int code() const { return code_; }

private:
    int code_;
};

class Statement;

class Database final
{
public:
    enum class Open { ReadWrite, ReadWriteCreate, ReadOnly };

    Database(const std::filesystem::path &file, Open mode);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Runs SQL the program wrote itself, without parameters: schema, pragmas.
    void execute(const char *sql);
    Statement prepare(std::string_view sql);

    std::int64_t changes() const;
    // Who hears how far a long step of the schema has come (the traffic
    // figures built from every call), and the step telling it.
    void setProgress(std::function<void(std::int64_t done, std::int64_t total)> progress);
    void progress(std::int64_t done, std::int64_t total) const;
    // Opened read-only, asked to or because the file cannot be written.
    bool readOnly() const;
    // How long a statement waits for another connection's lock.
    void setBusyTimeout(std::chrono::milliseconds timeout);
    // The write-ahead log and its index are kept, empty, when the last
    // connection closes (SQLITE_FCNTL_PERSIST_WAL).
    void persistWal();
    sqlite3 *handle() const { return db_; }

private:
    sqlite3 *db_ = nullptr;
    std::function<void(std::int64_t, std::int64_t)> progress_;
};

class Statement final
{
public:
    Statement(sqlite3 *db, std::string_view sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) = delete;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters count from 1, as in SQL's ?1.
    Statement &bind(int index, std::int64_t value);
    Statement &bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement &bind(int index, std::string_view text);
    Statement &bind(int index, const char *text) { return bind(index, std::string_view(text)); }
    Statement &bind(int index, const std::string &text)
    {
        return bind(index, std::string_view(text));
    }
    Statement &bind(int index, double value);
    Statement &bindBlob(int index, std::string_view bytes);
    Statement &bindNull(int index);
    template <typename T> Statement &bind(int index, const std::optional<T> &value)
    {
        return value ? bind(index, *value) : bindNull(index);
    }

    // True while there is a row to read.
    bool step();
    // Ready to run again; bindings are kept until rebound.
    void reset();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::string blob(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;
    std::optional<std::string> optionalText(int column) const;

private:
    sqlite3 *db_;
    sqlite3_stmt *statement_ = nullptr;
};

// BEGIN IMMEDIATE: takes the write lock at once, so that a busy store is
// known before any work is done. Rolled back unless committed.
class Transaction final
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &db_;
    bool open_ = true;
};

// A savepoint: its writes stand or fall together, inside a transaction or
// on their own. Rolled back unless released.
class Savepoint final
{
public:
    explicit Savepoint(Database &db);
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;
    void release();

private:
    Database &db_;
    bool open_ = true;
};

} // namespace calls::sql
