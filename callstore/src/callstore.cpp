// SPDX-License-Identifier: Apache-2.0
#include "callstore/callstore.h"

#include "callid.h"
#include "columnsql.h"
#include "numberterms.h"
#include "schema.h"
#include "searchsql.h"
#include "sqlite.h"
#include "storable.h"
#include "trafficrows.h"

#include "callrecord/utctime.h"

#include <sqlite3.h>

#include <algorithm>

namespace calls {

StoreError::StoreError(std::filesystem::path file, std::string reason)
    : std::runtime_error("cannot use the store " + file.string() + ": " + reason),
      file_(std::move(file)), reason_(std::move(reason))
{
}

struct CallStore::Connection
{
    Connection(std::filesystem::path path, sql::Database::Open mode)
        : file(std::move(path)), db(file, mode)
    {
    }

    // A statement prepared once and kept, ready to be bound.
    sql::Statement &cached(std::optional<sql::Statement> &slot, const char *text)
    {
        if (!slot)
            slot.emplace(db.prepare(text));
        slot->reset();
        return *slot;
    }

    std::filesystem::path file;
    sql::Database db;
    detail::TrigramDensities trigramDensities;
    bool readOnly = false;
    std::optional<sql::Statement> existing;
    std::optional<sql::Statement> lastIdOfMillisecond;
    std::optional<sql::Statement> insert;
    std::optional<sql::Statement> setHash;
    std::optional<sql::Statement> markRemoved;
    std::optional<sql::Statement> markSent;
    std::optional<detail::TrafficRows> traffic;
};

namespace {

template <typename Work> auto guarded(const std::filesystem::path &file, Work &&work)
{
    try {
        return work();
    } catch (const sql::Error &error) {
        throw StoreError(file, error.what());
    }
}

void bindAll(sql::Statement &statement, const std::vector<detail::Binding> &bindings)
{
    int index = 1;
    for (const detail::Binding &binding : bindings) {
        switch (binding.kind) {
        case detail::Binding::Kind::Integer:
            statement.bind(index++, binding.integer);
            break;
        case detail::Binding::Kind::Real:
            statement.bind(index++, binding.real);
            break;
        case detail::Binding::Kind::Text:
            statement.bind(index++, binding.text);
            break;
        }
    }
}

sql::Database::Open openMode(CallStore::OpenMode mode)
{
    switch (mode) {
    case CallStore::OpenMode::ReadOnly:
        return sql::Database::Open::ReadOnly;
    case CallStore::OpenMode::MustExist:
        return sql::Database::Open::ReadWrite;
    case CallStore::OpenMode::CreateIfMissing:
        break;
    }
    return sql::Database::Open::ReadWriteCreate;
}

// What the numbers' index is asked for the filter's number part; empty when
// the part is not looked for through it.
std::string numberMatchFor(sql::Database &db, detail::TrigramDensities &densities,
                           const CallFilter &filter)
{
    return detail::indexesNumber(filter) ? detail::numberMatch(db, densities, filter.number)
                                         : std::string();
}

// The statements of a search; a number part sorted by another column than
// the seizure is counted first, to choose how to look for it.
std::vector<detail::SearchSql> statementsFor(sql::Database &db, detail::TrigramDensities &densities,
                                             const CallQuery &query)
{
    const std::string numberMatch = numberMatchFor(db, densities, query.filter);
    bool few = false;
    if (detail::countsNumberMatches(query)) {
        const detail::SearchSql sql = detail::numberMatchesSql(numberMatch);
        auto statement = db.prepare(sql.text);
        bindAll(statement, sql.bindings);
        statement.bind(2, detail::kFewNumberMatches);
        statement.step();
        few = statement.integer(0) < detail::kFewNumberMatches;
    }
    return detail::searchSql(query, numberMatch, few);
}

} // namespace

CallStore::CallStore(const std::filesystem::path &file, OpenMode mode,
                     std::chrono::milliseconds busyTimeout, UpgradeProgress progress)
{
    std::error_code error;
    if (mode != OpenMode::CreateIfMissing && !std::filesystem::exists(file, error))
        throw StoreError(file, "no such file");
    try {
        connection_ = std::make_unique<Connection>(file, openMode(mode));
        sql::Database &db = connection_->db;
        db.setBusyTimeout(busyTimeout);
        connection_->readOnly = db.readOnly();
        if (!connection_->readOnly) {
            // WAL: readers never wait for the writer, and a commit is one
            // append. FULL syncs the log at each commit, so that a power cut
            // loses no call committed before it; NORMAL would sync only at
            // checkpoints.
            db.execute("PRAGMA journal_mode = WAL");
            db.execute("PRAGMA synchronous = FULL");
        }
        // Pages kept in memory, at most 32 MB: the indexes of millions of
        // calls are a few gigabytes, and a search touches few of their pages.
        db.execute("PRAGMA cache_size = -32768");
        db.setProgress(std::move(progress));
        schema::bringUpToDate(db, schema::upgrades(), connection_->readOnly);
        db.setProgress({});
    } catch (const sql::Error &failure) {
        throw StoreError(file, failure.what());
    } catch (const schema::Refused &refusal) {
        throw StoreError(file, refusal.what());
    }
}

CallStore::~CallStore() = default;
CallStore::CallStore(CallStore &&) noexcept = default;
CallStore &CallStore::operator=(CallStore &&) noexcept = default;

const std::filesystem::path &CallStore::file() const
{
    return connection_->file;
}

bool CallStore::readOnly() const
{
    return connection_->readOnly;
}

std::vector<StoredCall> CallStore::search(const CallQuery &query) const
{
    const std::size_t limit = static_cast<std::size_t>(std::max(query.limit, 0));
    return guarded(file(), [&] {
        std::vector<StoredCall> found;
        for (const detail::SearchSql &sql :
             statementsFor(connection_->db, connection_->trigramDensities, query)) {
            if (found.size() == limit)
                break;
            auto statement = connection_->db.prepare(sql.text);
            bindAll(statement, sql.bindings);
            statement.bind(static_cast<int>(sql.bindings.size()) + 1,
                           static_cast<std::int64_t>(limit - found.size()));
            while (statement.step())
                found.push_back(detail::readStoredCall(statement));
        }
        return found;
    });
}

MatchCount CallStore::count(const CallFilter &filter, std::int64_t cap) const
{
    return guarded(file(), [&] {
        const detail::SearchSql sql = detail::countSql(
            filter, numberMatchFor(connection_->db, connection_->trigramDensities, filter));
        auto statement = connection_->db.prepare(sql.text);
        bindAll(statement, sql.bindings);
        statement.bind(static_cast<int>(sql.bindings.size()) + 1, cap);
        statement.step();
        const std::int64_t counted = statement.integer(0);
        return MatchCount{counted, counted >= cap};
    });
}

std::optional<StoredCall> CallStore::call(std::int64_t id) const
{
    return guarded(file(), [&]() -> std::optional<StoredCall> {
        auto statement = connection_->db.prepare("SELECT " + detail::callColumnsSql() +
                                                 " FROM calls AS c WHERE c.id = ?");
        statement.bind(1, id);
        if (!statement.step())
            return std::nullopt;
        return detail::readStoredCall(statement);
    });
}

std::string CallStore::explain(const CallQuery &query) const
{
    return guarded(file(), [&] {
        std::string plan;
        for (const detail::SearchSql &sql :
             statementsFor(connection_->db, connection_->trigramDensities, query)) {
            auto statement = connection_->db.prepare("EXPLAIN QUERY PLAN " + sql.text);
            bindAll(statement, sql.bindings);
            statement.bind(static_cast<int>(sql.bindings.size()) + 1, std::int64_t{query.limit});
            while (statement.step())
                plan += statement.text(3) + '\n';
        }
        return plan;
    });
}

CallStore::Added CallStore::add(std::string_view site, const CallRecord &call,
                                std::string_view recordingSha256)
{
    detail::checkStorable(site, call);
    const std::string start = formatUtc(call.seizure);
    Connection &c = *connection_;
    return guarded(file(), [&]() -> Added {
        auto &existing =
            c.cached(c.existing, "SELECT id FROM calls "
                                 "WHERE site = ?1 AND board = ?2 AND channel = ?3 AND start = ?4");
        existing.bind(1, site).bind(2, call.board).bind(3, call.channel).bind(4, start);
        if (existing.step()) {
            const Added found{existing.integer(0), false};
            existing.reset();
            return found;
        }
        const std::int64_t base = detail::callIdBase(call.seizure);
        auto &last =
            c.cached(c.lastIdOfMillisecond, "SELECT max(id) FROM calls WHERE id >= ?1 AND id < ?2");
        last.bind(1, base).bind(2, base + detail::kIdsPerMillisecond);
        last.step();
        const std::int64_t id = last.isNull(0) ? base : last.integer(0) + 1;
        last.reset();
        if (id >= base + detail::kIdsPerMillisecond)
            throw std::invalid_argument("more than " + std::to_string(detail::kIdsPerMillisecond) +
                                        " calls seized at " + start);

        sql::Savepoint together(c.db);
        auto &insert = c.cached(c.insert, detail::insertCallSql().c_str());
        detail::bindCall(insert, StoredCall{id, std::string(site), call,
                                            std::string(recordingSha256), std::nullopt});
        try {
            insert.step();
        } catch (const sql::Error &error) {
            if (error.code() == SQLITE_CONSTRAINT)
                throw std::invalid_argument(error.what());
            throw;
        }
        traffic::TrunkTraffic added;
        added.add(detail::asReadBack(call));
        if (!c.traffic)
            c.traffic.emplace(c.db);
        c.traffic->add({std::string(site), call.board}, added);
        together.release();
        return {id, true};
    });
}

std::vector<TrafficTrunk> CallStore::trafficTrunks() const
{
    return guarded(file(), [&] { return detail::trafficTrunks(connection_->db); });
}

std::vector<TrunkSlots> CallStore::traffic(const TrafficQuery &query) const
{
    return guarded(file(), [&] { return detail::readTraffic(connection_->db, query); });
}

std::int64_t CallStore::setRecordingHash(std::string_view path, std::string_view sha256)
{
    Connection &c = *connection_;
    return guarded(file(), [&] {
        // A new hash is news for the archive: the call goes again, and its
        // recording after it, even one the archive refused.
        auto &update = c.cached(
            c.setHash, "UPDATE calls SET recording_sha256 = ?1, "
                       "sent = CASE WHEN recording_sha256 IS ?1 THEN sent END, "
                       "recording_sent = CASE WHEN recording_sha256 IS ?1 THEN recording_sent END, "
                       "recording_refused = "
                       "CASE WHEN recording_sha256 IS ?1 THEN recording_refused END "
                       "WHERE recording = ?2");
        update.bind(1, sha256).bind(2, path);
        update.step();
        return c.db.changes();
    });
}

void CallStore::markRecordingRemoved(std::int64_t callId, Time when)
{
    Connection &c = *connection_;
    guarded(file(), [&] {
        auto &update =
            c.cached(c.markRemoved, "UPDATE calls SET recording_removed = ?1, "
                                    "sent = CASE WHEN recording_removed IS ?1 THEN sent END "
                                    "WHERE id = ?2");
        update.bind(1, formatUtc(when)).bind(2, callId);
        update.step();
    });
}

void CallStore::write(const std::function<void()> &steps)
{
    guarded(file(), [&] {
        sql::Transaction transaction(connection_->db);
        steps();
        transaction.commit();
    });
}

std::vector<StoredRecording> CallStore::recordings(std::int64_t afterId, std::size_t limit) const
{
    return guarded(file(), [&] {
        auto statement = connection_->db.prepare(
            "SELECT id, recording, coalesce(recording_sha256, '') "
            "FROM calls INDEXED BY calls_recordings_kept "
            "WHERE recording IS NOT NULL AND recording_removed IS NULL AND id > ?1 "
            "ORDER BY id LIMIT ?2");
        statement.bind(1, afterId).bind(2, static_cast<std::int64_t>(limit));
        std::vector<StoredRecording> found;
        while (statement.step())
            found.push_back({statement.integer(0), statement.text(1), statement.text(2)});
        return found;
    });
}

std::vector<StoredCall> CallStore::unsentCalls(std::size_t limit) const
{
    return guarded(file(), [&] {
        auto statement = connection_->db.prepare("SELECT " + detail::callColumnsSql() +
                                                 " FROM calls AS c INDEXED BY calls_unsent "
                                                 "WHERE c.sent IS NULL ORDER BY c.id LIMIT ?1");
        statement.bind(1, static_cast<std::int64_t>(limit));
        std::vector<StoredCall> found;
        while (statement.step())
            found.push_back(detail::readStoredCall(statement));
        return found;
    });
}

std::int64_t CallStore::unsentCount() const
{
    return guarded(file(), [&] {
        auto statement = connection_->db.prepare(
            "SELECT count(*) FROM calls INDEXED BY calls_unsent WHERE sent IS NULL");
        statement.step();
        return statement.integer(0);
    });
}

std::int64_t CallStore::markSent(const std::vector<StoredCall> &sent, Time when)
{
    Connection &c = *connection_;
    const std::string at = formatUtc(when);
    return guarded(file(), [&] {
        std::int64_t marked = 0;
        sql::Transaction transaction(c.db);
        for (const StoredCall &call : sent) {
            auto &update = c.cached(c.markSent, detail::markSentSql().c_str());
            update.bind(1, at);
            detail::bindSentCall(update, call);
            update.step();
            marked += c.db.changes();
        }
        transaction.commit();
        return marked;
    });
}

std::vector<StoredRecording> CallStore::unsentRecordings(std::size_t limit) const
{
    return guarded(file(), [&] {
        auto statement =
            connection_->db.prepare("SELECT id, recording, recording_sha256 FROM calls "
                                    "INDEXED BY calls_recordings_unsent "
                                    "WHERE sent IS NOT NULL AND recording_sha256 IS NOT NULL "
                                    "AND recording_removed IS NULL AND recording_sent IS NULL "
                                    "AND recording_refused IS NULL ORDER BY id LIMIT ?1");
        statement.bind(1, static_cast<std::int64_t>(limit));
        std::vector<StoredRecording> found;
        while (statement.step())
            found.push_back({statement.integer(0), statement.text(1), statement.text(2)});
        return found;
    });
}

namespace {

// Marks a recording in `column` unless its hash changed since it was read.
bool markRecording(sql::Database &db, const char *column, const StoredRecording &recording,
                   Time when)
{
    auto update = db.prepare(std::string("UPDATE calls SET ") + column +
                             " = ?1 WHERE id = ?2 AND recording_sha256 IS ?3");
    update.bind(1, formatUtc(when)).bind(2, recording.callId).bind(3, recording.sha256);
    update.step();
    return db.changes() > 0;
}

} // namespace

bool CallStore::markRecordingSent(const StoredRecording &recording, Time when)
{
    return guarded(
        file(), [&] { return markRecording(connection_->db, "recording_sent", recording, when); });
}

bool CallStore::markRecordingRefused(const StoredRecording &recording, Time when)
{
    return guarded(file(), [&] {
        return markRecording(connection_->db, "recording_refused", recording, when);
    });
}

bool CallStore::markUnsent(std::int64_t callId)
{
    return guarded(file(), [&] {
        auto statement = connection_->db.prepare(
            "UPDATE calls SET sent = NULL WHERE id = ?1 AND sent IS NOT NULL");
        statement.bind(1, callId);
        statement.step();
        return connection_->db.changes() == 1;
    });
}

} // namespace calls
