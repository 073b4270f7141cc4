// SPDX-License-Identifier: Apache-2.0
#include "archive/schema.h"

#include "archive/monthpartitions.h"
#include "archive/trafficrows.h"

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace archive::schema {

namespace {

// Any number that no other program takes as its advisory lock.
constexpr long long kUpgradeLock = 0x6531617263686976;

// Version 1. `calls` has the call store's columns, times as the same UTC
// text (2026-12-14T09:31:05.120Z), with `id` the site's own id and the
// archive's `archive_id` beside it; (site, id) is a call, stored once
// however often a site sends it. `recording_received` is when the archive
// stored the recording's file, named by archive_id. Sites and sessions keep
// SHA-256 hashes of their tokens only; users, Argon2id hashes of their
// passwords. The audit keeps the user's name, not a reference, so that it
// outlives the user.
void createVersion1(pqxx::work &work)
{
    work.exec(R"(
CREATE EXTENSION IF NOT EXISTS pg_trgm;

CREATE TABLE archive_schema (version integer NOT NULL);
INSERT INTO archive_schema VALUES (0);

CREATE TABLE users (
    name text PRIMARY KEY,
    password_hash text NOT NULL,
    role text NOT NULL CHECK (role IN ('viewer', 'admin'))
);

CREATE TABLE sites (
    name text PRIMARY KEY,
    token_sha256 text NOT NULL UNIQUE
);

CREATE TABLE calls (
    archive_id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    id bigint NOT NULL,
    site text NOT NULL REFERENCES sites (name),
    board integer NOT NULL,
    port integer NOT NULL,
    channel integer NOT NULL CHECK (channel BETWEEN 1 AND 30),
    direction text NOT NULL CHECK (direction IN ('incoming', 'outgoing')),
    start text NOT NULL,
    answer text,
    "end" text,
    duration double precision NOT NULL,
    ani text NOT NULL,
    ani_restricted integer NOT NULL CHECK (ani_restricted IN (0, 1)),
    dnis text NOT NULL,
    category integer,
    result integer,
    answered integer NOT NULL CHECK (answered IN (0, 1)),
    recording text,
    recording_sha256 text,
    recording_removed text,
    recording_received text,
    UNIQUE (site, id)
);

-- A site's id follows the seizure, so (id, archive_id) read backwards is
-- newest first across sites, and the keyset of every page.
CREATE INDEX calls_newest ON calls (id, archive_id);
CREATE INDEX calls_site_newest ON calls (site, id, archive_id);
CREATE INDEX calls_start ON calls (start);
-- A part of a number, in either number.
CREATE INDEX calls_numbers ON calls USING gin ((ani || ' ' || dnis) gin_trgm_ops);

CREATE TABLE sessions (
    id_sha256 text PRIMARY KEY,
    user_name text NOT NULL REFERENCES users (name) ON DELETE CASCADE,
    last_seen timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE audit (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    user_name text NOT NULL,
    at timestamptz NOT NULL DEFAULT now(),
    action text NOT NULL CHECK (action IN ('play', 'download', 'export')),
    call bigint REFERENCES calls (archive_id),
    filter text
);
)");
}

// Version 2, as the call store's version 4: the metering pulses heard
// during the conversation.
void meteringPulses(pqxx::work &work)
{
    work.exec("ALTER TABLE calls ADD COLUMN metering_pulses integer NOT NULL DEFAULT 0 "
              "CHECK (metering_pulses >= 0)");
}

// Version 3. The audit tells searches, sign-ins (refused too) and
// sign-outs, and the client's address of each entry; a user's plays of a
// call are found by their index. Calls are listed newest first by what the
// archive controls, their seizure and its own id, not by a site's id.
void auditAndOrderByTheArchive(pqxx::work &work)
{
    work.exec(R"(
ALTER TABLE audit ADD COLUMN address text;
ALTER TABLE audit DROP CONSTRAINT audit_action_check;
ALTER TABLE audit ADD CONSTRAINT audit_action_check CHECK (action IN
    ('play', 'download', 'export', 'search', 'login', 'login_refused', 'logout'));
CREATE INDEX audit_plays ON audit (user_name, call, at) WHERE action = 'play';

DROP INDEX calls_newest;
DROP INDEX calls_site_newest;
DROP INDEX calls_start;
CREATE INDEX calls_newest ON calls (start, archive_id);
CREATE INDEX calls_site_newest ON calls (site, start, archive_id);
)");
}

// Version 4, as the call store's version 6: each site's boards' traffic by
// quarter hour of UTC, kept as its calls are stored, so that figures never
// scan the calls: a quarter hour's counters (trafficstats' coding, as
// hexadecimal text) and peak, and apart the profile of calls held second
// by second that the peak comes from. An archive of an older version has
// them built from its calls by version 6, whose tables the build writes.
void traffic(pqxx::work &work)
{
    work.exec(R"(
CREATE TABLE traffic_trunks (
    site text NOT NULL REFERENCES sites (name),
    board integer NOT NULL,
    PRIMARY KEY (site, board)
);
CREATE TABLE traffic (
    site text NOT NULL,
    board integer NOT NULL,
    slot bigint NOT NULL,
    peak integer NOT NULL,
    counters text NOT NULL,
    PRIMARY KEY (site, board, slot)
);
CREATE TABLE traffic_profiles (
    site text NOT NULL,
    board integer NOT NULL,
    slot bigint NOT NULL,
    held text NOT NULL,
    PRIMARY KEY (site, board, slot)
);
)");
}

// Version 5: recordings kept as the law asks. Users may be auditors, and a
// viewer limited to sites (`user_sites`). Each site may keep its
// recordings and its calls for so many days (`sites`), except the calls
// that a hold (`holds`: a number, perhaps of one site and a span of
// seizures) keeps until it is released. `deletions` are the orders to
// delete a number's calls, `deleted_calls` what the archive deleted of
// each and `deletion_sites` each site's confirmation with the calls it
// deleted. The audit outlives the calls it names (no reference), tells
// every admin action, and is a chain: each entry holds the SHA-256 of the
// one before (`previous_sha256`) and its own over that and its fields
// (`sha256`), in the order of `chain_index`, given under a lock as each is
// added; it may only be added to. Exact numbers are found by their
// indexes.
void lawfulKeeping(pqxx::work &work)
{
    work.exec(R"(
ALTER TABLE users DROP CONSTRAINT users_role_check;
ALTER TABLE users ADD CONSTRAINT users_role_check CHECK (role IN ('viewer', 'auditor', 'admin'));
CREATE TABLE user_sites (
    user_name text NOT NULL REFERENCES users (name) ON DELETE CASCADE,
    site text NOT NULL REFERENCES sites (name),
    PRIMARY KEY (user_name, site)
);

ALTER TABLE sites ADD COLUMN recordings_days integer CHECK (recordings_days > 0);
ALTER TABLE sites ADD COLUMN calls_days integer CHECK (calls_days > 0);
CREATE INDEX calls_ani ON calls (ani);
CREATE INDEX calls_dnis ON calls (dnis);

CREATE TABLE holds (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    number text NOT NULL,
    site text REFERENCES sites (name),
    from_time text,
    to_time text,
    reason text NOT NULL,
    set_by text NOT NULL,
    set_at timestamptz NOT NULL DEFAULT now(),
    released_by text,
    released_at timestamptz,
    release_reason text
);

CREATE TABLE deletions (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    number text NOT NULL,
    from_time text,
    to_time text NOT NULL,
    reason text NOT NULL,
    ordered_by text NOT NULL,
    ordered_at timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE deleted_calls (
    deletion bigint NOT NULL REFERENCES deletions (id),
    site text NOT NULL,
    id bigint NOT NULL,
    archive_id bigint NOT NULL,
    start text NOT NULL,
    recording_sha256 text,
    recording_deleted boolean NOT NULL
);
CREATE INDEX deleted_calls_deletion ON deleted_calls (deletion);
CREATE TABLE deletion_sites (
    deletion bigint NOT NULL REFERENCES deletions (id),
    site text NOT NULL REFERENCES sites (name),
    confirmed_at timestamptz,
    calls jsonb,
    PRIMARY KEY (deletion, site)
);

ALTER TABLE audit DROP CONSTRAINT audit_call_fkey;
ALTER TABLE audit DROP CONSTRAINT audit_action_check;
ALTER TABLE audit ADD CONSTRAINT audit_action_check CHECK (action IN
    ('play', 'download', 'export', 'search', 'login', 'login_refused', 'logout',
     'audit_export', 'report', 'user_added', 'user_removed', 'site_added', 'retention_set',
     'retention', 'deletion', 'deletion_confirmed', 'hold', 'hold_released',
     'recordings_encrypted'));
ALTER TABLE audit ADD COLUMN chain_index bigint UNIQUE;
ALTER TABLE audit ADD COLUMN previous_sha256 text;
ALTER TABLE audit ADD COLUMN sha256 text;

-- What an entry's hash covers: each field as its length in bytes, a colon
-- and its text, or a dash when it has none; e1archive --verify-audit
-- writes the same.
CREATE FUNCTION audit_fields(link bigint, who text, made timestamptz, what text,
                             about bigint, detail text, origin text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT string_agg(CASE WHEN field IS NULL THEN '-' ELSE octet_length(field) || ':' || field END,
                      ';' ORDER BY place)
    FROM unnest(ARRAY[link::text, who,
                      to_char(made AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'), what,
                      about::text, detail, origin]) WITH ORDINALITY AS fields(field, place)
$$;
CREATE FUNCTION audit_sha256(previous text, fields text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT encode(sha256(convert_to(previous || fields, 'UTF8')), 'hex')
$$;

DO $$
DECLARE
    entry record;
    previous_hash text := '';
    counted bigint := 0;
BEGIN
    FOR entry IN SELECT * FROM audit ORDER BY id LOOP
        counted := counted + 1;
        UPDATE audit SET chain_index = counted, previous_sha256 = previous_hash,
            sha256 = audit_sha256(previous_hash, audit_fields(counted, entry.user_name, entry.at,
                entry.action, entry.call, entry.filter, entry.address))
        WHERE id = entry.id RETURNING audit.sha256 INTO previous_hash;
    END LOOP;
END $$;
ALTER TABLE audit ALTER COLUMN chain_index SET NOT NULL;
ALTER TABLE audit ALTER COLUMN previous_sha256 SET NOT NULL;
ALTER TABLE audit ALTER COLUMN sha256 SET NOT NULL;

-- Entries are chained one at a time, each after the last committed.
CREATE FUNCTION audit_chain() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    newest record;
BEGIN
    PERFORM pg_advisory_xact_lock(1697738081, 1);
    SELECT audit.chain_index, audit.sha256 INTO newest FROM audit
        ORDER BY audit.chain_index DESC LIMIT 1;
    NEW.chain_index := coalesce(newest.chain_index, 0) + 1;
    NEW.previous_sha256 := coalesce(newest.sha256, '');
    NEW.sha256 := audit_sha256(NEW.previous_sha256, audit_fields(NEW.chain_index, NEW.user_name,
        NEW.at, NEW.action, NEW.call, NEW.filter, NEW.address));
    RETURN NEW;
END $$;
CREATE TRIGGER audit_chain BEFORE INSERT ON audit FOR EACH ROW EXECUTE FUNCTION audit_chain();
CREATE FUNCTION audit_append_only() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'the audit is only added to';
END $$;
CREATE TRIGGER audit_append_only BEFORE UPDATE OR DELETE ON audit
    FOR EACH ROW EXECUTE FUNCTION audit_append_only();
CREATE TRIGGER audit_never_emptied BEFORE TRUNCATE ON audit
    FOR EACH STATEMENT EXECUTE FUNCTION audit_append_only();
)");
}

// Version 6, as the call store's version 8: the R2 variant each call's
// category and result are numbered in; the calls before, and the quarter
// hours kept of them, are Brazil's. A trunk's traffic is kept by the
// variant of its calls, each read in its own (the profiles stay the
// trunk's). An archive older than version 4 has none yet, and builds them
// from its calls.
void variant(pqxx::work &work)
{
    work.exec(R"(
ALTER TABLE calls ADD COLUMN variant text NOT NULL DEFAULT 'br';
ALTER TABLE traffic_trunks ADD COLUMN variant text NOT NULL DEFAULT 'br';
ALTER TABLE traffic_trunks ALTER COLUMN variant DROP DEFAULT;
ALTER TABLE traffic_trunks DROP CONSTRAINT traffic_trunks_pkey;
ALTER TABLE traffic_trunks ADD PRIMARY KEY (site, board, variant);
ALTER TABLE traffic ADD COLUMN variant text NOT NULL DEFAULT 'br';
ALTER TABLE traffic ALTER COLUMN variant DROP DEFAULT;
ALTER TABLE traffic DROP CONSTRAINT traffic_pkey;
ALTER TABLE traffic ADD PRIMARY KEY (site, board, variant, slot);
)");
    if (trafficTrunks(work).empty())
        buildTraffic(work);
}

// Version 7: the recordings moved to an object store are audited.
void recordingsMoved(pqxx::work &work)
{
    work.exec(R"(
ALTER TABLE audit DROP CONSTRAINT audit_action_check;
ALTER TABLE audit ADD CONSTRAINT audit_action_check CHECK (action IN
    ('play', 'download', 'export', 'search', 'login', 'login_refused', 'logout',
     'audit_export', 'report', 'user_added', 'user_removed', 'site_added', 'retention_set',
     'retention', 'deletion', 'deletion_confirmed', 'hold', 'hold_released',
     'recordings_encrypted', 'recordings_moved'));
)");
}

// Version 8, as the call store's version 9: the trunks' alarm intervals
// and quarter hours of error counts that sites send, each row kept once by
// (site, id), the site's own id; the latest state of each site's trunks as
// its live feed told it, and when each site was last heard and what its
// outbox held; the scrapers of /metrics, with hashed tokens as the sites',
// perhaps limited to sites as a viewer is, their addition audited.
void liveStateAndAlarms(pqxx::work &work)
{
    work.exec(R"(
ALTER TABLE audit DROP CONSTRAINT audit_action_check;
ALTER TABLE audit ADD CONSTRAINT audit_action_check CHECK (action IN
    ('play', 'download', 'export', 'search', 'login', 'login_refused', 'logout',
     'audit_export', 'report', 'user_added', 'user_removed', 'site_added', 'retention_set',
     'retention', 'deletion', 'deletion_confirmed', 'hold', 'hold_released',
     'recordings_encrypted', 'recordings_moved', 'scraper_added'));
CREATE TABLE alarms (
    site text NOT NULL REFERENCES sites (name),
    id bigint NOT NULL,
    trunk integer NOT NULL CHECK (trunk >= 0),
    span integer NOT NULL CHECK (span IN (1, 2)),
    kind text NOT NULL CHECK (kind IN ('los', 'ais', 'rai', 'lof', 'lomf', 'ts16ais')),
    start text NOT NULL,
    "end" text,
    PRIMARY KEY (site, id)
);
CREATE INDEX alarms_newest ON alarms (site, trunk, start);
CREATE TABLE error_counts (
    site text NOT NULL REFERENCES sites (name),
    id bigint NOT NULL,
    trunk integer NOT NULL CHECK (trunk >= 0),
    span integer NOT NULL CHECK (span IN (1, 2)),
    quarter text NOT NULL,
    crc_errors bigint NOT NULL CHECK (crc_errors >= 0),
    slips bigint NOT NULL CHECK (slips >= 0),
    errored_seconds integer NOT NULL CHECK (errored_seconds BETWEEN 0 AND 900),
    severely_errored_seconds integer NOT NULL CHECK (severely_errored_seconds BETWEEN 0 AND 900),
    unavailable_seconds integer NOT NULL CHECK (unavailable_seconds BETWEEN 0 AND 900),
    PRIMARY KEY (site, id)
);
CREATE INDEX error_counts_newest ON error_counts (site, trunk, quarter);
CREATE TABLE site_contact (
    site text PRIMARY KEY REFERENCES sites (name),
    last_contact timestamptz NOT NULL,
    calls_waiting bigint NOT NULL DEFAULT 0,
    recordings_waiting bigint NOT NULL DEFAULT 0
);
CREATE TABLE live_trunks (
    site text NOT NULL REFERENCES sites (name),
    trunk integer NOT NULL,
    state jsonb NOT NULL,
    PRIMARY KEY (site, trunk)
);
CREATE TABLE scrapers (
    name text PRIMARY KEY,
    token_sha256 text NOT NULL UNIQUE
);
CREATE TABLE scraper_sites (
    scraper text NOT NULL REFERENCES scrapers (name),
    site text NOT NULL REFERENCES sites (name),
    PRIMARY KEY (scraper, site)
);
)");
}

// Version 9, as the call store's version 10: a recording a site re-encoded
// (e1calls --transcode) keeps the hash of the recording as first made and
// when it was replaced, the chain of custody of the recording the archive
// holds now; the audit tells each such recording kept (`recording_replaced`).
void replacedRecordings(pqxx::work &work)
{
    work.exec(R"(
ALTER TABLE calls ADD COLUMN recording_replaced_sha256 text;
ALTER TABLE calls ADD COLUMN recording_replaced text;
ALTER TABLE audit DROP CONSTRAINT audit_action_check;
ALTER TABLE audit ADD CONSTRAINT audit_action_check CHECK (action IN
    ('play', 'download', 'export', 'search', 'login', 'login_refused', 'logout',
     'audit_export', 'report', 'user_added', 'user_removed', 'site_added', 'retention_set',
     'retention', 'deletion', 'deletion_confirmed', 'hold', 'hold_released',
     'recordings_encrypted', 'recordings_moved', 'scraper_added', 'recording_replaced'));
)");
}

// Version 10: an archive of many sites behind several servers. `calls` is
// partitioned by the month of its seizure, so that retention drops a month
// whole; the unique keys hold `start`, which the partitions are chosen by,
// compared byte by byte (its UTC text sorts as its time). A call's
// archive_id and every other column stay what they were, so the audit's
// and the deletions' archive ids and the recordings' names still find
// their calls. Failed logins are counted in the database (`login_attempts`,
// each by its key's bytes in hexadecimal), whichever server they reached.
void callsByMonth(pqxx::work &work)
{
    work.exec(R"(
ALTER TABLE calls RENAME TO calls_unpartitioned;
ALTER TABLE calls_unpartitioned RENAME CONSTRAINT calls_pkey TO calls_unpartitioned_pkey;
ALTER TABLE calls_unpartitioned RENAME CONSTRAINT calls_site_id_key TO calls_unpartitioned_key;
DROP INDEX calls_newest, calls_site_newest, calls_numbers, calls_ani, calls_dnis;

CREATE TABLE calls (
    archive_id bigint GENERATED ALWAYS AS IDENTITY,
    id bigint NOT NULL,
    site text NOT NULL REFERENCES sites (name),
    board integer NOT NULL,
    port integer NOT NULL,
    channel integer NOT NULL CHECK (channel BETWEEN 1 AND 30),
    direction text NOT NULL CHECK (direction IN ('incoming', 'outgoing')),
    start text COLLATE "C" NOT NULL,
    answer text,
    "end" text,
    duration double precision NOT NULL,
    ani text NOT NULL,
    ani_restricted integer NOT NULL CHECK (ani_restricted IN (0, 1)),
    dnis text NOT NULL,
    category integer,
    result integer,
    answered integer NOT NULL CHECK (answered IN (0, 1)),
    recording text,
    recording_sha256 text,
    recording_removed text,
    recording_received text,
    metering_pulses integer NOT NULL DEFAULT 0 CHECK (metering_pulses >= 0),
    variant text NOT NULL DEFAULT 'br',
    recording_replaced_sha256 text,
    recording_replaced text
) PARTITION BY RANGE (start);
CREATE TABLE calls_default PARTITION OF calls DEFAULT;
)");
    std::vector<std::string> months;
    for (const auto &row : work.exec("SELECT DISTINCT left(start, 7) FROM calls_unpartitioned "
                                     "WHERE start ~ '^[0-9]{4}-(0[1-9]|1[0-2])-'"))
        months.push_back(row[0].as<std::string>());
    makePartitionsForMonths(work, months);
    work.exec(R"(
INSERT INTO calls OVERRIDING SYSTEM VALUE SELECT archive_id, id, site, board, port, channel,
    direction, start, answer, "end", duration, ani, ani_restricted, dnis, category, result,
    answered, recording, recording_sha256, recording_removed, recording_received, metering_pulses,
    variant, recording_replaced_sha256, recording_replaced
FROM calls_unpartitioned;
SELECT setval(pg_get_serial_sequence('calls', 'archive_id'),
              greatest((SELECT max(archive_id) FROM calls_unpartitioned), 0) + 1, false);
DROP TABLE calls_unpartitioned;

ALTER TABLE calls ADD PRIMARY KEY (archive_id, start);
ALTER TABLE calls ADD CONSTRAINT calls_site_id_key UNIQUE (site, id, start);
CREATE INDEX calls_newest ON calls (start, archive_id);
CREATE INDEX calls_site_newest ON calls (site, start, archive_id);
CREATE INDEX calls_numbers ON calls USING gin ((ani || ' ' || dnis) gin_trgm_ops);
CREATE INDEX calls_ani ON calls (ani);
CREATE INDEX calls_dnis ON calls (dnis);

CREATE TABLE login_attempts (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    counted_by text NOT NULL CHECK (counted_by IN ('address', 'name')),
    key text NOT NULL,
    at timestamptz NOT NULL
);
CREATE INDEX login_attempts_key ON login_attempts (counted_by, key, at);
CREATE INDEX login_attempts_at ON login_attempts (counted_by, at);
)");
    makeMonthPartitions(work, std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count());
}

constexpr std::array<Upgrade, 10> kUpgrades = {
    createVersion1,     meteringPulses, auditAndOrderByTheArchive, traffic,
    lawfulKeeping,      variant,        recordingsMoved,           liveStateAndAlarms,
    replacedRecordings, callsByMonth};

bool hasTables(pqxx::work &work)
{
    return work.exec("SELECT count(*) FROM pg_catalog.pg_tables "
                     "WHERE schemaname NOT IN ('pg_catalog', 'information_schema')")[0][0]
               .as<long long>() > 0;
}

} // namespace

std::span<const Upgrade> upgrades()
{
    return kUpgrades;
}

int version(pqxx::work &work)
{
    if (work.exec("SELECT to_regclass('archive_schema')")[0][0].is_null())
        return 0;
    return work.exec("SELECT version FROM archive_schema")[0][0].as<int>();
}

void bringUpToDate(pqxx::work &work, std::span<const Upgrade> steps)
{
    work.exec_params("SELECT pg_advisory_xact_lock($1)", kUpgradeLock);
    const int known = static_cast<int>(steps.size());
    const int current = version(work);
    if (current > known)
        throw Refused("it was written by a newer e1archive (schema version " +
                      std::to_string(current) + "; this one knows up to " + std::to_string(known) +
                      ")");
    if (current == 0 && hasTables(work))
        throw Refused("it holds tables of something else, not a call archive");
    for (int step = current; step < known; ++step)
        steps[static_cast<std::size_t>(step)](work);
    work.exec_params("UPDATE archive_schema SET version = $1", known);
}

} // namespace archive::schema
