// SPDX-License-Identifier: Apache-2.0
#include "schema.h"

#include "trafficrows.h"

#include <array>

namespace calls::schema {

namespace {

// Version 1. Times are UTC text, 2026-12-14T09:31:05.120Z, which sorts as
// time does. `duration` is the conversation in whole milliseconds (0 when not
// answered); from version 2 in seconds. The id follows the seizure (StoredCall), so that the
// primary key is also the order of time. `end` is a keyword in SQL, hence the quotes.
void createVersion1(sql::Database &db)
{
    db.execute(R"(
CREATE TABLE calls (
    id INTEGER PRIMARY KEY,
    site TEXT NOT NULL,
    board INTEGER NOT NULL,
    port INTEGER NOT NULL,
    channel INTEGER NOT NULL CHECK (channel BETWEEN 1 AND 30),
    direction TEXT NOT NULL CHECK (direction IN ('incoming', 'outgoing')),
    start TEXT NOT NULL,
    answer TEXT,
    "end" TEXT,
    duration INTEGER NOT NULL,
    ani TEXT NOT NULL,
    ani_restricted INTEGER NOT NULL CHECK (ani_restricted IN (0, 1)),
    dnis TEXT NOT NULL,
    category INTEGER,
    result INTEGER,
    answered INTEGER NOT NULL CHECK (answered IN (0, 1)),
    recording TEXT,
    recording_sha256 TEXT,
    recording_removed TEXT,
    UNIQUE (site, board, channel, start)
);

-- A rowid index is ordered by (column, id): each serves a filter newest
-- first and a sort with its keyset.
CREATE INDEX calls_site ON calls (site);
CREATE INDEX calls_port ON calls (port);
CREATE INDEX calls_direction ON calls (direction);
CREATE INDEX calls_ani ON calls (ani);
CREATE INDEX calls_dnis ON calls (dnis);
CREATE INDEX calls_result ON calls (coalesce(result, 0));
CREATE INDEX calls_duration ON calls (duration);
CREATE INDEX calls_recording ON calls (recording) WHERE recording IS NOT NULL;
CREATE INDEX calls_recordings_kept ON calls (id)
    WHERE recording IS NOT NULL AND recording_removed IS NULL;

-- Parts of numbers: trigrams of the calling and the dialled number, kept in
-- step with the table by the triggers, rowid = id.
CREATE VIRTUAL TABLE calls_numbers USING fts5 (
    ani, dnis, content = 'calls', content_rowid = 'id',
    tokenize = 'trigram', detail = 'full', columnsize = 0
);
CREATE TRIGGER calls_numbers_insert AFTER INSERT ON calls BEGIN
    INSERT INTO calls_numbers (rowid, ani, dnis) VALUES (new.id, new.ani, new.dnis);
END;
CREATE TRIGGER calls_numbers_delete AFTER DELETE ON calls BEGIN
    INSERT INTO calls_numbers (calls_numbers, rowid, ani, dnis)
        VALUES ('delete', old.id, old.ani, old.dnis);
END;
CREATE TRIGGER calls_numbers_update AFTER UPDATE OF id, ani, dnis ON calls BEGIN
    INSERT INTO calls_numbers (calls_numbers, rowid, ani, dnis)
        VALUES ('delete', old.id, old.ani, old.dnis);
    INSERT INTO calls_numbers (rowid, ani, dnis) VALUES (new.id, new.ani, new.dnis);
END;
)");
}

// Version 2: `duration` in seconds, to the millisecond (12.345), as call
// records count a call's length.
void durationInSeconds(sql::Database &db)
{
    db.execute("UPDATE calls SET duration = duration / 1000.0");
}

// Version 3: the store is the site's outbox to the archive. `sent` is when
// the archive acknowledged the call as it is now: a change the archive must
// learn (the recording's hash, retention's removal) clears it. The recording
// goes after its call: `recording_sent` when the archive took it,
// `recording_refused` when it refused it (its bytes are not the hash's), so
// that it is not offered again. The partial indexes hold only what waits:
// the oldest is found without scanning the table.
void outbox(sql::Database &db)
{
    db.execute(R"(
ALTER TABLE calls ADD COLUMN sent TEXT;
ALTER TABLE calls ADD COLUMN recording_sent TEXT;
ALTER TABLE calls ADD COLUMN recording_refused TEXT;
CREATE INDEX calls_unsent ON calls (id) WHERE sent IS NULL;
CREATE INDEX calls_recordings_unsent ON calls (id)
    WHERE sent IS NOT NULL AND recording_sha256 IS NOT NULL AND recording_removed IS NULL
        AND recording_sent IS NULL AND recording_refused IS NULL;
)");
}

// Version 4: the metering pulses heard during the conversation (short
// clear-backs answered again, where the trunk's variant meters calls).
void meteringPulses(sql::Database &db)
{
    db.execute("ALTER TABLE calls ADD COLUMN metering_pulses INTEGER NOT NULL DEFAULT 0 "
               "CHECK (metering_pulses >= 0)");
}

// Version 5: what a site needs to lose nothing when the archive, the disk
// or a restart misbehaves; all of it the site's own, not sent. `refused` is
// when the archive refused the call (its answer named it): it waits no
// more. `recording_failure` says why a call has no recording (its file
// could not be written). `captures` holds, per capture a run of e1decode
// follows, where the next run resumes: before the oldest call then in
// progress, in the file whose first bytes were these. `recordings_begun`
// names each recording e1decode is about to create, before it exists,
// until its call is stored: one that no call names is what a killed run
// left unfinished, removed by the run that decodes its call again.
void siteRecovery(sql::Database &db)
{
    db.execute(R"(
ALTER TABLE calls ADD COLUMN refused TEXT;
ALTER TABLE calls ADD COLUMN recording_failure TEXT;
DROP INDEX calls_unsent;
CREATE INDEX calls_unsent ON calls (id) WHERE sent IS NULL AND refused IS NULL;
CREATE TABLE captures (
    path TEXT PRIMARY KEY,
    first_bytes BLOB NOT NULL,
    resume_offset INTEGER NOT NULL CHECK (resume_offset >= 0)
);
CREATE TABLE recordings_begun (
    path TEXT PRIMARY KEY,
    capture TEXT NOT NULL
);
CREATE INDEX recordings_begun_capture ON recordings_begun (capture);
)");
}

// Version 6: each trunk's traffic (a site's board) by quarter hour of UTC,
// kept as calls are added, so that figures never scan the calls: the
// quarter hour's counters (trafficstats' SlotTraffic, coded as bytes) and
// its peak, and apart the profile of calls held second by second that the
// peak comes from. A store of an older version has them built from its
// calls by version 8, whose tables the build writes.
void traffic(sql::Database &db)
{
    db.execute(R"(
CREATE TABLE traffic_trunks (
    site TEXT NOT NULL,
    board INTEGER NOT NULL,
    PRIMARY KEY (site, board)
) WITHOUT ROWID;
CREATE TABLE traffic (
    site TEXT NOT NULL,
    board INTEGER NOT NULL,
    slot INTEGER NOT NULL,
    peak INTEGER NOT NULL,
    counters BLOB NOT NULL,
    PRIMARY KEY (site, board, slot)
) WITHOUT ROWID;
CREATE TABLE traffic_profiles (
    site TEXT NOT NULL,
    board INTEGER NOT NULL,
    slot INTEGER NOT NULL,
    held BLOB NOT NULL,
    PRIMARY KEY (site, board, slot)
) WITHOUT ROWID;
)");
}

// Version 7: the archive's deletion orders the site carried out, and the
// calls each deleted here (their ids, seizures and recordings' SHA-256,
// none when a call had no recording or retention had removed it), written
// in the transaction that deletes them, so that the site's confirmation
// names them all however often the process stopped before the archive had
// it. `confirmed` is when the archive took the confirmation. The site's
// own, not sent but in the confirmation.
void deletionsCarriedOut(sql::Database &db)
{
    db.execute(R"(
CREATE TABLE deletions_carried_out (
    deletion INTEGER PRIMARY KEY,
    confirmed TEXT
);
CREATE TABLE deleted_calls (
    deletion INTEGER NOT NULL REFERENCES deletions_carried_out (deletion),
    id INTEGER NOT NULL,
    start TEXT NOT NULL,
    recording_sha256 TEXT,
    PRIMARY KEY (deletion, id)
) WITHOUT ROWID;
)");
}

// Version 8: the R2 variant each call's category and result are numbered
// in, by its name; every call before was Brazil's (the window's logger
// statuses, e1decode's default). A trunk's traffic is kept by the variant
// of its calls too, each read in its own (the profiles stay the trunk's):
// the quarter hours kept so far are Brazil's. A store older than version 6
// has none yet, and builds them from its calls.
void variant(sql::Database &db)
{
    db.execute(R"(
ALTER TABLE calls ADD COLUMN variant TEXT NOT NULL DEFAULT 'br';
CREATE TABLE traffic_variants (
    site TEXT NOT NULL,
    board INTEGER NOT NULL,
    variant TEXT NOT NULL,
    PRIMARY KEY (site, board, variant)
) WITHOUT ROWID;
INSERT INTO traffic_variants (site, board, variant) SELECT site, board, 'br' FROM traffic_trunks;
DROP TABLE traffic_trunks;
ALTER TABLE traffic_variants RENAME TO traffic_trunks;
CREATE TABLE traffic_counters (
    site TEXT NOT NULL,
    board INTEGER NOT NULL,
    variant TEXT NOT NULL,
    slot INTEGER NOT NULL,
    peak INTEGER NOT NULL,
    counters BLOB NOT NULL,
    PRIMARY KEY (site, board, variant, slot)
) WITHOUT ROWID;
INSERT INTO traffic_counters (site, board, variant, slot, peak, counters)
    SELECT site, board, 'br', slot, peak, counters FROM traffic;
DROP TABLE traffic;
ALTER TABLE traffic_counters RENAME TO traffic;
)");
    if (detail::trafficTrunks(db).empty())
        detail::buildTraffic(db);
}

constexpr std::array<Upgrade, 8> kUpgrades = {
    createVersion1, durationInSeconds,   outbox, meteringPulses, siteRecovery,
    traffic,        deletionsCarriedOut, variant};

int userVersion(sql::Database &db)
{
    auto statement = db.prepare("PRAGMA user_version");
    statement.step();
    return static_cast<int>(statement.integer(0));
}

bool hasTables(sql::Database &db)
{
    auto statement = db.prepare("SELECT count(*) FROM sqlite_schema");
    statement.step();
    return statement.integer(0) > 0;
}

} // namespace

std::span<const Upgrade> upgrades()
{
    return kUpgrades;
}

void bringUpToDate(sql::Database &db, std::span<const Upgrade> steps, bool readOnly)
{
    const int known = static_cast<int>(steps.size());
    const auto check = [&](int version) {
        if (version > known)
            throw Refused("it was written by a newer e1logger (schema version " +
                          std::to_string(version) + "; this one knows up to " +
                          std::to_string(known) + ")");
        if (version == 0 && (readOnly || hasTables(db)))
            throw Refused("it is not a call store");
        if (version < known && readOnly)
            throw Refused("it has schema version " + std::to_string(version) +
                          " and must be upgraded to " + std::to_string(known) +
                          ", which needs writing it");
    };
    check(userVersion(db));
    if (userVersion(db) == known)
        return;
    sql::Transaction transaction(db);
    // Another program may have upgraded it meanwhile.
    const int version = userVersion(db);
    check(version);
    for (int step = version; step < known; ++step)
        steps[static_cast<std::size_t>(step)](db);
    // A pragma takes no parameters; the number is the program's own.
    db.execute(("PRAGMA user_version = " + std::to_string(known)).c_str());
    transaction.commit();
}

} // namespace calls::schema
