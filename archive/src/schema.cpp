// SPDX-License-Identifier: Apache-2.0
#include "archive/schema.h"

#include <array>
#include <string>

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

// Version 4, as the call store's version 6: the trunks' alarm intervals
// and quarter hours of error counts that sites send, each row kept once by
// (site, id), the site's own id; the latest state of each site's trunks as
// its live feed told it, and when each site was last heard and what its
// outbox held; the scrapers of /metrics, with hashed tokens as the sites'.
void liveStateAndAlarms(pqxx::work &work)
{
    work.exec(R"(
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
)");
}

constexpr std::array<Upgrade, 4> kUpgrades = {createVersion1, meteringPulses,
                                              auditAndOrderByTheArchive, liveStateAndAlarms};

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
