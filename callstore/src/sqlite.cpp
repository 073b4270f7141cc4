// SPDX-License-Identifier: Apache-2.0
#include "sqlite.h"

#include <sqlite3.h>
#include <utility>

namespace calls::sql {

namespace {
// Wraps an SQLite connection, its statements and its transactions in objects that release them
// when destroyed and turn failing result codes into Error. A Database prepares Statements; each
// has its values bound, is stepped row by row while its columns are read, and is reset to run
// again. Transaction and Savepoint begin in their constructors and undo their work in their
// destructors unless commit() or release() succeeded first, so an exception on the way rolls back.
[[noreturn]] void fail(sqlite3 *db, int code)
{
    // The low byte of an extended code is its primary code: 266 (SQLITE_IOERR_READ) gives 10
    // (SQLITE_IOERR).
    const int primary = code & 0xff;
    throw Error(primary, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

int openFlags(Database::Open mode)
{
    switch (mode) {
    case Database::Open::ReadWrite:
        return SQLITE_OPEN_READWRITE;
    case Database::Open::ReadWriteCreate:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    case Database::Open::ReadOnly:
        break;
    }
    return SQLITE_OPEN_READONLY;
}
} // namespace

Database::Database(const std::filesystem::path &file, Open mode)
{
    // Each connection is used by one thread at a time.
    const int code =
        sqlite3_open_v2(file.c_str(), &db_, openFlags(mode) | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open usually still yields a handle. It is closed here because the destructor does
    // not run when a constructor throws, and the message is taken first because it belongs to the
    // handle.
    if (code != SQLITE_OK) {
        const Error error(code & 0xff, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        sqlite3_close(db_);
        throw error;
    }
    sqlite3_extended_result_codes(db_, 1);
}

Database::~Database()
{
    // Unlike sqlite3_close, this accepts statements not yet finalized: the connection is freed
    // when the last of them is.
    sqlite3_close_v2(db_);
}

void Database::execute(const char *sql)
{
    if (const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); code != SQLITE_OK)
        fail(db_, code);
}

Statement Database::prepare(std::string_view sql)
{
    return Statement(db_, sql);
}

std::int64_t Database::changes() const
{
    return sqlite3_changes64(db_);
}

bool Database::readOnly() const
{
    return sqlite3_db_readonly(db_, "main") == 1;
}

void Database::setProgress(std::function<void(std::int64_t, std::int64_t)> progress)
{
    progress_ = std::move(progress);
}

void Database::progress(std::int64_t done, std::int64_t total) const
{
    if (progress_)
        progress_(done, total);
}

void Database::setBusyTimeout(std::chrono::milliseconds timeout)
{
    sqlite3_busy_timeout(db_, static_cast<int>(timeout.count()));
}

void Database::persistWal()
{
    // Not const, because SQLite writes the setting in force back into it.
    int persist = 1;
    if (const int code = sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        code != SQLITE_OK)
        fail(db_, code);
}

Statement::Statement(sqlite3 *db, std::string_view sql) : db_(db)
{
    // The length is passed, so the view need not end in a zero byte. Without a tail pointer,
    // anything after the first SQL statement is ignored.
    const int code = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (code != SQLITE_OK)
        fail(db, code);
}

Statement::~Statement()
{
    sqlite3_finalize(statement_);
}

// The source is left with a null statement, which its destructor may finalize without effect.
Statement::Statement(Statement &&other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr))
{
}

Statement &Statement::bind(int index, std::int64_t value)
{
    if (const int code = sqlite3_bind_int64(statement_, index, value); code != SQLITE_OK)
        fail(db_, code);
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    if (const int code = sqlite3_bind_double(statement_, index, value); code != SQLITE_OK)
        fail(db_, code);
    return *this;
}

Statement &Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go as soon as this
    // returns.
    if (const int code = sqlite3_bind_text64(statement_, index, text.data(), text.size(),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
        code != SQLITE_OK)
        fail(db_, code);
    return *this;
}

Statement &Statement::bindBlob(int index, std::string_view bytes)
{
    if (const int code =
            sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
        code != SQLITE_OK)
        fail(db_, code);
    return *this;
}

Statement &Statement::bindNull(int index)
{
    if (const int code = sqlite3_bind_null(statement_, index); code != SQLITE_OK)
        fail(db_, code);
    return *this;
}

bool Statement::step()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // The statement is reset so that it can run again after the failure.
    const Error error(code & 0xff, sqlite3_errmsg(db_));
    sqlite3_reset(statement_);
    throw error;
}

void Statement::reset()
{
    // The result is ignored because it only repeats the last step's error, already thrown. Bound
    // values stay until bound again.
    sqlite3_reset(statement_);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const
{
    // NULL reads as 0 here; optionalInteger() tells the two apart.
    return sqlite3_column_int64(statement_, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(statement_, column);
}

std::string Statement::text(int column) const
{
    // The text is asked for before its size, since this call may convert the value and so change
    // its length in bytes.
    const auto *bytes = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes
               ? std::string(reinterpret_cast<const char *>(bytes), static_cast<std::size_t>(size))
               : std::string();
}

std::string Statement::blob(int column) const
{
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    // SQLite gives a null pointer for an empty blob as well as for NULL; both come back as an
    // empty string.
    return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const
{
    return isNull(column) ? std::nullopt : std::optional(integer(column));
}

std::optional<std::string> Statement::optionalText(int column) const
{
    return isNull(column) ? std::nullopt : std::optional(text(column));
}

Transaction::Transaction(Database &db) : db_(db)
{
    // Takes the write lock at once, so what is read inside cannot be changed by another writer
    // before this transaction writes.
    db_.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // Calls SQLite directly, as execute() would throw out of a destructor.
    if (open_)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    db_.execute("COMMIT");
    // Reached only when COMMIT succeeded; after a failure the destructor still rolls back.
    open_ = false;
}

Savepoint::Savepoint(Database &db) : db_(db)
{
    // Savepoints may nest under one name: SQLite takes the innermost that matches.
    db_.execute("SAVEPOINT together");
}

Savepoint::~Savepoint()
{
    if (open_) {
        // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE then takes it
        // off.
        sqlite3_exec(db_.handle(), "ROLLBACK TO together", nullptr, nullptr, nullptr);
        sqlite3_exec(db_.handle(), "RELEASE together", nullptr, nullptr, nullptr);
    }
}

void Savepoint::release()
{
    db_.execute("RELEASE together");
    open_ = false;
}

} // namespace calls::sql
