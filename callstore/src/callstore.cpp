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

// Keeps calls, their recordings' state, deletions and capture positions in one SQLite file. The
// operations on it run inside `guarded`, which turns SQLite's failures into a StoreError naming
// the file. A call is added together with its traffic figures in one savepoint. The archive's
// outbox is made of columns of the call: `sent` is NULL while the call waits, a change the archive
// must learn clears it again, and a recording waits until its call has been sent. The marks for
// sent calls and recordings are checked against what was read, so a change made during the sending
// is not lost.
StoreError::StoreError(std::filesystem::path file, std::string reason, bool damaged)
    : std::runtime_error("cannot use the store " + file.string() + ": " + reason),
      file_(std::move(file)), reason_(std::move(reason)), damaged_(damaged)
{
}

// What an open store holds. Members are destroyed in reverse order, so the statements below `db`
// are finalized before the database closes; keep them below it.
struct CallStore::Connection
{
    // `db` opens the member `file`, since the parameter has been moved from by then. That needs
    // `file` declared before `db`.
    Connection(std::filesystem::path path, sql::Database::Open mode)
        : file(std::move(path)), db(file, mode)
    {
    }

    // A statement prepared once and kept, ready to be bound.
    sql::Statement &cached(std::optional<sql::Statement> &slot, const char *text)
    {
        // The text counts at the first use only. A slot shared by two methods, as `existing` is by
        // `add` and `has`, needs the same SQL in both.
        if (!slot)
            slot.emplace(db.prepare(text));
        // Also rewinds a statement that an exception left in the middle of its rows.
        slot->reset();
        return *slot;
    }

    std::filesystem::path file;
    sql::Database db;
    // Handed to the number matching of each search and count, so what it holds lasts as long as
    // the connection.
    detail::TrigramDensities trigramDensities;
    bool readOnly = false;
    std::optional<sql::Statement> existing;
    std::optional<sql::Statement> lastIdOfMillisecond;
    std::optional<sql::Statement> insert;
    std::optional<sql::Statement> setHash;
    std::optional<sql::Statement> markRemoved;
    std::optional<sql::Statement> markSent;
    std::optional<sql::Statement> endBegun;
    std::optional<detail::TrafficRows> traffic;
};

namespace {

// Only a corrupt file or one that is no database counts as damaged; a busy store or a full disk
// does not.
StoreError storeError(const std::filesystem::path &file, const sql::Error &error)
{
    return {file, error.what(), error.code() == SQLITE_CORRUPT || error.code() == SQLITE_NOTADB};
}

// Translates sql::Error alone. An std::invalid_argument from `add`, or whatever the steps of
// `write` throw, passes through unchanged.
template <typename Work> auto guarded(const std::filesystem::path &file, Work &&work)
{
    try {
        return work();
    } catch (const sql::Error &error) {
        throw storeError(file, error);
    }
}

// SQLite counts parameters from 1. Callers bind the limit right after these: with three bindings
// it is parameter 4.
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
    // The match is made once and used both for the count below and for the search itself.
    const std::string numberMatch = numberMatchFor(db, densities, query.filter);
    bool few = false;
    if (detail::countsNumberMatches(query)) {
        const detail::SearchSql sql = detail::numberMatchesSql(numberMatch);
        auto statement = db.prepare(sql.text);
        bindAll(statement, sql.bindings);
        statement.bind(2, detail::kFewNumberMatches);
        statement.step();
        // The count gets the same bound that it is compared with: a number part that reaches the
        // bound is not few.
        few = statement.integer(0) < detail::kFewNumberMatches;
    }
    return detail::searchSql(query, numberMatch, few);
}

} // namespace

// Opens the file, sets up the connection and brings the schema up to date, in that order. When a
// step throws there is no store, and the connection is closed again.
CallStore::CallStore(const std::filesystem::path &file, OpenMode mode,
                     std::chrono::milliseconds busyTimeout, UpgradeProgress progress)
{
    std::error_code error;
    // The exists() that does not throw: a path that cannot be examined is reported as missing too.
    if (mode != OpenMode::CreateIfMissing && !std::filesystem::exists(file, error))
        throw StoreError(file, "no such file");
    try {
        connection_ = std::make_unique<Connection>(file, openMode(mode));
        sql::Database &db = connection_->db;
        // Set before the first statement that may need a lock, so that the change of journal mode
        // and the upgrade wait for another program instead of failing at once.
        db.setBusyTimeout(busyTimeout);
        // Asked of the database, not taken from `mode`: SQLite opens a write-protected file
        // read-only even when writing was asked for.
        connection_->readOnly = db.readOnly();
        if (!connection_->readOnly) {
            // WAL: readers never wait for the writer, and a commit is one
            // append. FULL syncs the log at each commit, so that a power cut
            // loses no call committed before it; NORMAL would sync only at
            // checkpoints.
            db.execute("PRAGMA journal_mode = WAL");
            db.execute("PRAGMA synchronous = FULL");
            // The log and its index stay when the last connection closes,
            // emptied: a reader opens the store without making them, which
            // a full disk would refuse, and the next writes have their
            // room. Kept to 4 MB once a checkpoint has emptied it.
            db.persistWal();
            db.execute("PRAGMA journal_size_limit = 4194304");
        }
        // Temporary tables and statement journals in memory: a file of its
        // own, written and synced, per call would slow every write, and
        // fail on a full disk.
        db.execute("PRAGMA temp_store = MEMORY");
        // Pages kept in memory, at most 32 MB: the indexes of millions of
        // calls are a few gigabytes, and a search touches few of their pages.
        db.execute("PRAGMA cache_size = -32768");
        // Reports progress during the upgrade only; it is taken off again below, so later
        // statements do not call it.
        db.setProgress(std::move(progress));
        schema::bringUpToDate(db, schema::upgrades(), connection_->readOnly);
        db.setProgress({});
    } catch (const sql::Error &failure) {
        throw storeError(file, failure);
    } catch (const schema::Refused &refusal) {
        throw StoreError(file, refusal.what());
    }
}

// Defined here because unique_ptr needs the complete Connection to delete it. A store moved from
// has no connection left: it may be destroyed or assigned to, not used.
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

// An empty result means that nothing was found.
std::vector<std::string> CallStore::check() const
{
    return guarded(file(), [&] {
        std::vector<std::string> findings;
        try {
            // Quicker than integrity_check, as it does not compare the indexes' content with the
            // tables.
            auto statement = connection_->db.prepare("PRAGMA quick_check");
            while (statement.step())
                findings.push_back(statement.text(0));
        } catch (const sql::Error &error) {
            // Damage that stops the check itself is its finding.
            if (!storeError(file(), error).damaged())
                throw;
            findings.push_back(error.what());
        }
        // SQLite reports a sound database as the single row "ok", which is not a finding.
        if (findings == std::vector<std::string>{"ok"})
            findings.clear();
        return findings;
    });
}

// Runs the statements in turn and joins their rows, so the statements must come in the order of
// the result. Each is asked only for what is still wanted: with a limit of 50 and 20 found by the
// first, the second gets 30.
std::vector<StoredCall> CallStore::search(const CallQuery &query) const
{
    // SQLite takes a negative LIMIT as no limit at all; here it means no calls.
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

// The flag says that the count reached the cap and may stand for more: with a cap of 1000, 999
// matches give 999 and false, while exactly 1000 give 1000 and true.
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

// An id without a call gives nothing, not an error.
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

// The whole number must be equal, in either of the two columns. `from` is inclusive and `to`
// exclusive, both compared as formatUtc's text.
std::vector<StoredCall> CallStore::callsOfNumber(std::string_view number, std::optional<Time> from,
                                                 Time to) const
{
    return guarded(file(), [&] {
        auto statement = connection_->db.prepare(
            "SELECT " + detail::callColumnsSql() +
            " FROM calls AS c WHERE (c.ani = ?1 OR c.dnis = ?1) AND c.start >= ?2 "
            "AND c.start < ?3 ORDER BY c.id");
        statement.bind(1, std::string(number))
            .bind(2, from ? formatUtc(*from) : std::string())
            .bind(3, formatUtc(to));
        std::vector<StoredCall> found;
        while (statement.step())
            found.push_back(detail::readStoredCall(statement));
        return found;
    });
}

// Notes the order, deletes its calls and keeps a record of each, in one transaction. It can be
// repeated: rows already there stay as they are, and a second run returns 0 when the calls are
// gone.
std::int64_t CallStore::removeCallsOfDeletion(std::int64_t order,
                                              const std::vector<DeletedCall> &calls)
{
    Connection &c = *connection_;
    return guarded(file(), [&] {
        std::int64_t removed = 0;
        sql::Transaction transaction(c.db);
        // DO NOTHING leaves the row of an order carried out before, with the time it was
        // confirmed.
        auto carriedOut = c.db.prepare("INSERT INTO deletions_carried_out (deletion) VALUES (?1) "
                                       "ON CONFLICT (deletion) DO NOTHING");
        carriedOut.bind(1, order);
        carriedOut.step();
        auto remove = c.db.prepare("DELETE FROM calls WHERE id = ?1");
        // Written for a call that was not in the store too, so `callsDeletedBy` lists whatever the
        // order named, while the result counts only the calls really deleted.
        auto keep = c.db.prepare(
            "INSERT INTO deleted_calls (deletion, id, start, recording_sha256) "
            "VALUES (?1, ?2, ?3, nullif(?4, '')) ON CONFLICT (deletion, id) DO NOTHING");
        for (const DeletedCall &call : calls) {
            remove.reset();
            remove.bind(1, call.id);
            remove.step();
            removed += c.db.changes();
            keep.reset();
            keep.bind(1, order)
                .bind(2, call.id)
                .bind(3, formatUtc(call.start))
                .bind(4, call.recordingSha256);
            keep.step();
        }
        transaction.commit();
        return removed;
    });
}

// Ordered by id, which follows the seizure, so the oldest calls come first.
std::vector<DeletedCall> CallStore::callsDeletedBy(std::int64_t order) const
{
    return guarded(file(), [&] {
        auto statement = connection_->db.prepare(
            "SELECT id, start, coalesce(recording_sha256, '') FROM deleted_calls "
            "WHERE deletion = ?1 ORDER BY id");
        statement.bind(1, order);
        std::vector<DeletedCall> deleted;
        while (statement.step())
            deleted.push_back(
                {statement.integer(0), parseUtc(statement.text(1)).value_or(0), statement.text(2)});
        return deleted;
    });
}

// An order that was not carried out here has no row, and nothing changes.
void CallStore::markDeletionConfirmed(std::int64_t order, Time when)
{
    guarded(file(), [&] {
        auto statement = connection_->db.prepare(
            "UPDATE deletions_carried_out SET confirmed = ?2 WHERE deletion = ?1");
        statement.bind(1, order).bind(2, formatUtc(when));
        statement.step();
    });
}

std::optional<Time> CallStore::deletionConfirmed(std::int64_t order) const
{
    return guarded(file(), [&]() -> std::optional<Time> {
        auto statement = connection_->db.prepare(
            "SELECT confirmed FROM deletions_carried_out WHERE deletion = ?1");
        statement.bind(1, order);
        // No row means the order was not carried out here; NULL means it was, but is not confirmed
        // yet.
        if (!statement.step() || statement.isNull(0))
            return std::nullopt;
        return parseUtc(statement.text(0));
    });
}

// Plans the same statements that `search` would run. To choose them it may really count the
// matches of a number, so it is not free on a large store.
std::string CallStore::explain(const CallQuery &query) const
{
    return guarded(file(), [&] {
        std::string plan;
        for (const detail::SearchSql &sql :
             statementsFor(connection_->db, connection_->trigramDensities, query)) {
            auto statement = connection_->db.prepare("EXPLAIN QUERY PLAN " + sql.text);
            bindAll(statement, sql.bindings);
            statement.bind(static_cast<int>(sql.bindings.size()) + 1, std::int64_t{query.limit});
            // Column 3 of SQLite's plan rows is the readable description of the step.
            while (statement.step())
                plan += statement.text(3) + '\n';
        }
        return plan;
    });
}

// Looks for the call by site, board, channel and seizure first. One already there is left
// untouched and its id returned with false; otherwise the call gets an id and is inserted. Throws
// std::invalid_argument for a call that cannot be kept, which a caller can tell from a StoreError,
// where trying again may help.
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
            // A statement left standing on a row keeps its read transaction open, so it is ended
            // before returning.
            existing.reset();
            return found;
        }
        // Ids carry the time: a seizure 1234 ms after 1970 has the base 1234000. The first call of
        // that millisecond gets 1234000, the next 1234001, up to 1234999.
        const std::int64_t base = detail::callIdBase(call.seizure);
        auto &last =
            c.cached(c.lastIdOfMillisecond, "SELECT max(id) FROM calls WHERE id >= ?1 AND id < ?2");
        last.bind(1, base).bind(2, base + detail::kIdsPerMillisecond);
        last.step();
        // max() over no rows gives one row holding NULL, so an empty millisecond starts at its
        // base. Otherwise the id follows the highest one, and gaps below it are not filled.
        const std::int64_t id = last.isNull(0) ? base : last.integer(0) + 1;
        last.reset();
        // One more would take an id of the next millisecond, and the searches that bound the time
        // by id would place the call wrongly.
        if (id >= base + detail::kIdsPerMillisecond)
            throw std::invalid_argument("more than " + std::to_string(detail::kIdsPerMillisecond) +
                                        " calls seized at " + start);

        // A savepoint, not a transaction, because SQLite cannot begin a transaction inside
        // another: `add` may run among the steps of `write`. On its own, the savepoint acts as a
        // transaction.
        sql::Savepoint together(c.db);
        auto &insert = c.cached(c.insert, detail::insertCallSql().c_str());
        detail::bindCall(insert, StoredCall{id, std::string(site), call,
                                            std::string(recordingSha256), std::nullopt});
        try {
            insert.step();
        } catch (const sql::Error &error) {
            // A broken constraint is the fault of this call, not of the store: reported as an
            // argument no retry will mend.
            if (error.code() == SQLITE_CONSTRAINT)
                throw std::invalid_argument(error.what());
            throw;
        }
        // Now that a call names the recording, it is no longer unfinished. The mark goes in the
        // same savepoint, so a crash cannot leave a stored call whose recording is still marked
        // begun.
        if (!call.recording.empty()) {
            auto &endBegun = c.cached(c.endBegun, "DELETE FROM recordings_begun WHERE path = ?1");
            endBegun.bind(1, call.recording);
            endBegun.step();
        }
        traffic::TrunkTraffic added;
        // Counts what asReadBack makes of the call, not the record as it was handed in.
        added.add(detail::asReadBack(call));
        // Made when the first new call is added and kept for the following ones.
        if (!c.traffic)
            c.traffic.emplace(c.db);
        c.traffic->add({{std::string(site), call.board}, call.variant}, added);
        // Until here the call, the end of its mark and its figures can still be undone as one.
        // Inside `write` they last only once the outer transaction commits.
        together.release();
        return {id, true};
    });
}

// Uses the same key as `add`: true means that `add` would find the call and insert nothing.
bool CallStore::has(std::string_view site, const CallRecord &call) const
{
    Connection &c = *connection_;
    return guarded(file(), [&] {
        auto &existing =
            c.cached(c.existing, "SELECT id FROM calls "
                                 "WHERE site = ?1 AND board = ?2 AND channel = ?3 AND start = ?4");
        existing.bind(1, site).bind(2, call.board).bind(3, call.channel);
        existing.bind(4, formatUtc(call.seizure));
        const bool found = existing.step();
        existing.reset();
        return found;
    });
}

// Leaves `sent` as it is, and an id without a call changes nothing.
void CallStore::setRecordingFailure(std::int64_t callId, std::string_view why)
{
    guarded(file(), [&] {
        auto update =
            connection_->db.prepare("UPDATE calls SET recording_failure = ?1 WHERE id = ?2");
        update.bind(1, why).bind(2, callId);
        update.step();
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

// Finds the calls by the recording's path and returns how many there were; 0 means that no call
// names it yet, and the hash is not kept for later.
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
        // The CASE terms see the row as it was before the update. The same hash given again keeps
        // the three marks; a different one, or the first after NULL, matches no WHEN and sets them
        // to NULL.
        update.bind(1, sha256).bind(2, path);
        update.step();
        return c.db.changes();
    });
}

// Marks the call only, no file is touched here. A new time sends the call to the archive again,
// the same time repeated does not. The recording leaves both `recordings` and `unsentRecordings`.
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

// Undoes markRecordingRemoved. A call that was not marked removed keeps its `sent`.
void CallStore::markRecordingKept(std::int64_t callId)
{
    guarded(file(), [&] {
        // The archive may have learnt of the removal: it learns otherwise.
        auto update = connection_->db.prepare(
            "UPDATE calls SET recording_removed = NULL, "
            "sent = CASE WHEN recording_removed IS NULL THEN sent END WHERE id = ?1");
        update.bind(1, callId);
        update.step();
    });
}

// Makes several calls of this store's methods one transaction. When a step throws, the commit is
// not reached and the exception goes on to the caller.
void CallStore::write(const std::function<void()> &steps)
{
    guarded(file(), [&] {
        sql::Transaction transaction(connection_->db);
        steps();
        transaction.commit();
    });
}

// Read page by page: the id of the last recording becomes the next `afterId`. Unlike an offset,
// this skips none when recordings of an earlier page are marked removed in between.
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

// The oldest seizures come first. A refused call is left out although its `sent` is still NULL, so
// one the archive will not take does not hold up the rest.
std::vector<StoredCall> CallStore::unsentCalls(std::size_t limit) const
{
    return guarded(file(), [&] {
        auto statement = connection_->db.prepare("SELECT " + detail::callColumnsSql() +
                                                 " FROM calls AS c INDEXED BY calls_unsent "
                                                 "WHERE c.sent IS NULL AND c.refused IS NULL "
                                                 "ORDER BY c.id LIMIT ?1");
        statement.bind(1, static_cast<std::int64_t>(limit));
        std::vector<StoredCall> found;
        while (statement.step())
            found.push_back(detail::readStoredCall(statement));
        return found;
    });
}

// Has the same condition as `unsentCalls` and must keep it, so that the count is the length of
// that queue.
std::int64_t CallStore::unsentCount() const
{
    return guarded(file(), [&] {
        auto statement =
            connection_->db.prepare("SELECT count(*) FROM calls INDEXED BY calls_unsent "
                                    "WHERE sent IS NULL AND refused IS NULL");
        statement.step();
        return statement.integer(0);
    });
}

// Takes the call out of the outbox without calling it sent. With `sent` still NULL, its recording
// does not go either.
void CallStore::markRefused(std::int64_t callId, Time when)
{
    guarded(file(), [&] {
        auto update = connection_->db.prepare("UPDATE calls SET refused = ?1 WHERE id = ?2");
        update.bind(1, formatUtc(when)).bind(2, callId);
        update.step();
    });
}

// Returns how many rows were marked, which may be fewer than were given. One transaction for the
// batch saves syncing the log for each call.
std::int64_t CallStore::markSent(const std::vector<StoredCall> &sent, Time when)
{
    Connection &c = *connection_;
    const std::string at = formatUtc(when);
    return guarded(file(), [&] {
        std::int64_t marked = 0;
        sql::Transaction transaction(c.db);
        for (const StoredCall &call : sent) {
            // Prepared in the first turn and only reset in the later ones.
            auto &update = c.cached(c.markSent, detail::markSentSql().c_str());
            update.bind(1, at);
            // Binds the call as it was read, beside the time in parameter 1, for the statement to
            // find its row by.
            detail::bindSentCall(update, call);
            update.step();
            marked += c.db.changes();
        }
        transaction.commit();
        return marked;
    });
}

namespace {
// The recordings that wait, by the partial index that holds only them.
constexpr const char *kUnsentRecordings =
    " FROM calls INDEXED BY calls_recordings_unsent "
    "WHERE sent IS NOT NULL AND recording_sha256 IS NOT NULL AND recording_removed IS NULL "
    "AND recording_sent IS NULL AND recording_refused IS NULL";
} // namespace

// A recording waits here when its call has been sent, its hash is known, and it is neither
// removed, sent nor refused. `afterId` lets a caller move on past recordings that still wait.
std::vector<StoredRecording> CallStore::unsentRecordings(std::size_t limit,
                                                         std::int64_t afterId) const
{
    return guarded(file(), [&] {
        auto statement =
            connection_->db.prepare(std::string("SELECT id, recording, recording_sha256") +
                                    kUnsentRecordings + " AND id > ?1 ORDER BY id LIMIT ?2");
        statement.bind(1, afterId).bind(2, static_cast<std::int64_t>(limit));
        std::vector<StoredRecording> found;
        while (statement.step())
            found.push_back({statement.integer(0), statement.text(1), statement.text(2)});
        return found;
    });
}

// Built on the same condition as the list above, so the two cannot drift apart.
std::int64_t CallStore::unsentRecordingCount() const
{
    return guarded(file(), [&] {
        auto statement =
            connection_->db.prepare(std::string("SELECT count(*)") + kUnsentRecordings);
        statement.step();
        return statement.integer(0);
    });
}

namespace {

// Marks a recording in `column` unless its hash changed since it was read.
bool markRecording(sql::Database &db, const char *column, const StoredRecording &recording,
                   Time when)
{
    // The hash is part of the condition: if it went from A to B while A was being sent, no row
    // matches, and the recording stays in the outbox to go again as B. The column's name is pasted
    // in and must come from the code.
    auto update = db.prepare(std::string("UPDATE calls SET ") + column +
                             " = ?1 WHERE id = ?2 AND recording_sha256 IS ?3");
    update.bind(1, formatUtc(when)).bind(2, recording.callId).bind(3, recording.sha256);
    update.step();
    return db.changes() > 0;
}

} // namespace

// False means that nothing was marked: the hash changed meanwhile or the call is gone.
bool CallStore::markRecordingSent(const StoredRecording &recording, Time when)
{
    return guarded(
        file(), [&] { return markRecording(connection_->db, "recording_sent", recording, when); });
}

// A refused recording stays out of the outbox until setRecordingHash gives it a different hash.
bool CallStore::markRecordingRefused(const StoredRecording &recording, Time when)
{
    return guarded(file(), [&] {
        return markRecording(connection_->db, "recording_refused", recording, when);
    });
}

// Puts a sent call back in the outbox. False for one that waits already and for an unknown id. The
// recording's own marks stay, so one already sent does not go again.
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

// Nothing for a capture that has no position kept.
std::optional<CaptureResume> CallStore::captureResume(std::string_view capture) const
{
    return guarded(file(), [&]() -> std::optional<CaptureResume> {
        auto statement = connection_->db.prepare(
            "SELECT first_bytes, resume_offset FROM captures WHERE path = ?1");
        statement.bind(1, capture);
        if (!statement.step())
            return std::nullopt;
        return CaptureResume{statement.blob(0), static_cast<std::uint64_t>(statement.integer(1))};
    });
}

// Replaces both values in one statement, so the bytes and the offset kept belong to the same
// position.
void CallStore::setCaptureResume(std::string_view capture, const CaptureResume &resume)
{
    guarded(file(), [&] {
        auto statement = connection_->db.prepare(
            "INSERT INTO captures (path, first_bytes, resume_offset) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (path) DO UPDATE SET first_bytes = excluded.first_bytes, "
            "resume_offset = excluded.resume_offset");
        statement.bind(1, capture).bindBlob(2, resume.firstBytes);
        // SQLite's integers are signed 64-bit; captureResume casts back, which restores the same
        // offset.
        statement.bind(3, static_cast<std::int64_t>(resume.offset));
        statement.step();
    });
}

// Must be committed before the file is created: a run killed in between would otherwise leave a
// file that no mark leads to. A path marked already passes to the new capture.
void CallStore::markRecordingBegun(std::string_view path, std::string_view capture)
{
    guarded(file(), [&] {
        auto statement =
            connection_->db.prepare("INSERT INTO recordings_begun (path, capture) VALUES (?1, ?2) "
                                    "ON CONFLICT (path) DO UPDATE SET capture = excluded.capture");
        statement.bind(1, path).bind(2, capture);
        statement.step();
    });
}

// For a recording that no call will name; `add` ends the mark itself for one that its call does. A
// path without a mark is no error.
void CallStore::dropRecordingBegun(std::string_view path)
{
    guarded(file(), [&] {
        auto statement = connection_->db.prepare("DELETE FROM recordings_begun WHERE path = ?1");
        statement.bind(1, path);
        statement.step();
    });
}

// What is still listed was neither named by an added call nor dropped.
std::vector<std::string> CallStore::recordingsBegun(std::string_view capture) const
{
    return guarded(file(), [&] {
        auto statement = connection_->db.prepare(
            "SELECT path FROM recordings_begun WHERE capture = ?1 ORDER BY path");
        statement.bind(1, capture);
        std::vector<std::string> found;
        while (statement.step())
            found.push_back(statement.text(0));
        return found;
    });
}

// Also true for a call whose recording was marked removed, since only the path is compared. The
// first match is enough, and it is looked up in the index.
bool CallStore::namesRecording(std::string_view path) const
{
    return guarded(file(), [&] {
        auto statement = connection_->db.prepare(
            "SELECT 1 FROM calls INDEXED BY calls_recording WHERE recording = ?1 LIMIT 1");
        statement.bind(1, path);
        return statement.step();
    });
}

} // namespace calls
