// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/database.h"
#include "archive/holds.h"
#include "archive/recordingstore.h"
#include "callrecord/time.h"
#include "callstore/storedcall.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace archive {

// An order to delete every call of a number (calling or dialled, whole)
// seized in a span, of every site, with its reason: what a person asked
// for, as the law lets them. Without `to`, the span ends when the order
// is given.
struct DeletionOrder
{
    std::string number;
    std::optional<calls::Time> from;
    std::optional<calls::Time> to;
    std::string reason;
};

struct DeletionDone
{
    std::int64_t id = 0;
    std::int64_t calls = 0;
    std::int64_t recordings = 0;
    // Calls of the number a hold keeps: not deleted.
    std::int64_t held = 0;
};

// Deletes what the archive holds of the order and audits it; each site
// deletes its own copies when it next asks (pendingDeletions) and
// confirms (confirmDeletion). A recording's file goes before its call.
DeletionDone orderDeletion(pqxx::work &work, RecordingStore &recordings, const DeletionOrder &order,
                           const Actor &actor);

// An order a site has not confirmed, with what holds keep of the site's
// calls: the site deletes every call of the order but those.
struct PendingDeletion
{
    std::int64_t id = 0;
    DeletionOrder order;
    std::vector<HoldScope> kept;
};
std::vector<PendingDeletion> pendingDeletions(pqxx::work &work, const std::string &site);

// The site deleted its copies of the order's calls: `deleted` lists them
// ({"id", "start", "recording_sha256"} each), kept in the report. False
// when the site has no such order waiting.
bool confirmDeletion(pqxx::work &work, const std::string &site, std::int64_t id,
                     const nlohmann::json &deleted, const std::string &address);

// The orders, newest first: each with its sites and whether they
// confirmed.
nlohmann::json deletionList(pqxx::work &work);
// The order's report: what was asked and why, by whom and when, each call
// the archive deleted (its site, id, seizure and recording's hash), and
// each site's confirmation with the calls it deleted. None for an order of
// none.
std::optional<nlohmann::json> deletionReport(pqxx::work &work, std::int64_t id);

// The calls a site sends that the archive keeps, in their order, found in
// one statement: not those it no longer keeps, of a deletion's number and
// span and no hold's, or older than its site's calls are kept. Those are
// taken, and not stored.
std::vector<calls::StoredCall> wantedCalls(pqxx::work &work, const std::string &site,
                                           const std::vector<calls::StoredCall> &sent,
                                           calls::Time now);

} // namespace archive
