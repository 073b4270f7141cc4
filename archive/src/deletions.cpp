// SPDX-License-Identifier: Apache-2.0
#include "archive/deletions.h"

#include "archive/audit.h"
#include "callrecord/utctime.h"
#include "fields.h"
#include "numbertext.h"
#include "plaintext.h"
#include "prepared.h"

namespace archive {

namespace {

using nlohmann::json;

// Carries out orders to delete a number's calls, in the archive and at its sites. orderDeletion
// records the order, deletes the matching calls that no hold protects and opens a row for each
// site; pendingDeletions hands a site the orders it has yet to confirm, and confirmDeletion closes
// them. wantedCalls applies the same orders to calls that a site sends later. The database
// functions work in the caller's transaction, which none of them commits. Times are stored and
// compared as UTC text, so they must share one format for text order to be time order.
constexpr const char *kUtcText = "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'";

std::optional<std::string> utcOf(const std::optional<calls::Time> &time)
{
    return time ? std::optional(calls::formatUtc(*time)) : std::nullopt;
}

std::optional<calls::Time> timeOf(const pqxx::field &field)
{
    return field.is_null() ? std::nullopt : calls::parseUtc(field.as<std::string>());
}

// NULL becomes JSON null rather than an empty string, so a reader can tell an absent value from an
// empty one.
json optionalJson(const pqxx::field &field)
{
    return field.is_null() ? json() : json(field.as<std::string>());
}

// The order's calls: of its number, in its span ($1 the number, $2 from,
// $3 to).
constexpr const char *kOrdered = "(calls.ani = $1 OR calls.dnis = $1) "
                                 "AND ($2::text IS NULL OR calls.start >= $2) "
                                 "AND calls.start < $3";

} // namespace

// Refuses a bad number or reason before it touches the database. The order, the copies of the
// deleted calls, the deletions and the audit entry share one transaction, so the database shows
// all of them or none.
DeletionDone orderDeletion(pqxx::work &work, RecordingStore &recordings, const DeletionOrder &order,
                           const Actor &actor)
{
    if (order.number.empty() || !isNumberText(order.number))
        throw OrderRefused("the number to delete is digits, or the R2 signs B to F");
    if (order.reason.empty() || !isPlainText(order.reason))
        throw OrderRefused("a deletion needs a reason, on one line");
    // An order without an end stops at the database's present time, so later calls of the same
    // number are still taken in by wantedCalls. The end itself is outside the span. kUtcText
    // brings its own SQL quotes, which is why it is joined into the query as it stands.
    const std::string to = order.to ? calls::formatUtc(*order.to)
                                    : work.exec(std::string("SELECT to_char(now() AT TIME ZONE "
                                                            "'UTC', ") +
                                                kUtcText + ")")[0][0]
                                          .as<std::string>();
    DeletionDone done;
    done.id = work.exec_params("INSERT INTO deletions (number, from_time, to_time, reason, "
                               "ordered_by) VALUES ($1, $2, $3, $4, $5) RETURNING id",
                               order.number, utcOf(order.from), to, order.reason, actor.name)[0][0]
                  .as<std::int64_t>();
    // One row for each site known at this moment. These rows are what pendingDeletions looks for,
    // so a site added afterwards gets none from this order.
    work.exec_params("INSERT INTO deletion_sites (deletion, site) SELECT $1, name FROM sites",
                     done.id);
    const auto from = utcOf(order.from);
    // Matching calls under a hold stay where they are; they are counted so that the result and the
    // audit entry can tell why fewer calls went than matched.
    done.held = work.exec_params(std::string("SELECT count(*) FROM calls WHERE ") + kOrdered +
                                     " AND " + kHeld,
                                 order.number, from, to)[0][0]
                    .as<std::int64_t>();
    // FOR UPDATE locks the chosen rows until the transaction ends, so no one else can change or
    // delete a call between its choice and its deletion below.
    const auto chosen =
        work.exec_params(std::string("SELECT archive_id, site, id, start, recording_sha256, "
                                     "recording_received IS NOT NULL FROM calls WHERE ") +
                             kOrdered + " AND NOT " + kHeld + " ORDER BY start FOR UPDATE",
                         order.number, from, to);
    for (const auto &row : chosen) {
        const auto archiveId = row[0].as<std::int64_t>();
        const bool hadRecording = row[5].as<bool>();
        // A file that cannot be removed fails the order: nothing is
        // deleted, and the order can be given again.
        const bool removed = hadRecording && recordings.remove(archiveId);
        // What remains of the call once its row is gone; deletionReport reads it from here. The
        // hash may be NULL, and recording_deleted is true just when the store really had something
        // to remove.
        work.exec_params("INSERT INTO deleted_calls (deletion, site, id, archive_id, start, "
                         "recording_sha256, recording_deleted) VALUES ($1, $2, $3, $4, $5, $6, $7)",
                         done.id, row[1].as<std::string>(), row[2].as<std::int64_t>(), archiveId,
                         row[3].as<std::string>(), optionalField<std::string>(row[4]), removed);
        work.exec_params("DELETE FROM calls WHERE archive_id = $1", archiveId);
        ++done.calls;
        done.recordings += removed ? 1 : 0;
    }
    // Written in the same transaction, so an order cannot stand without its audit entry. An order
    // with no start has an empty "from" here.
    writeAudit(work, {actor.name,
                      {},
                      AuditAction::Deletion,
                      std::nullopt,
                      auditDetail({{"deletion", std::to_string(done.id)},
                                   {"number", order.number},
                                   {"from", from.value_or("")},
                                   {"to", to},
                                   {"reason", order.reason},
                                   {"calls", std::to_string(done.calls)},
                                   {"recordings", std::to_string(done.recordings)},
                                   {"held", std::to_string(done.held)}}),
                      actor.address});
    return done;
}

// The site's unconfirmed orders, oldest first. Asking changes nothing, so an order is handed out
// again until confirmDeletion marks it.
std::vector<PendingDeletion> pendingDeletions(pqxx::work &work, const std::string &site)
{
    std::vector<PendingDeletion> pending;
    const auto rows = work.exec_params(
        "SELECT deletions.id, number, from_time, to_time, reason FROM deletions "
        "JOIN deletion_sites ON deletion_sites.deletion = deletions.id "
        "WHERE deletion_sites.site = $1 AND confirmed_at IS NULL ORDER BY deletions.id",
        site);
    // With nothing pending the holds are not needed, and their query is spared.
    if (rows.empty())
        return pending;
    // The holds are looked up when the site asks and are not stored with the order. Each order in
    // the answer carries the same list, so that the site can spare those calls as the archive did.
    const std::vector<HoldScope> kept = holdsOfSite(work, site);
    for (const auto &row : rows)
        pending.push_back(
            {row[0].as<std::int64_t>(),
             {row[1].as<std::string>(), timeOf(row[2]), timeOf(row[3]), row[4].as<std::string>()},
             kept});
    return pending;
}

// Marks the order as done at the site and keeps the site's list of what it deleted. False means
// that there was nothing to confirm.
bool confirmDeletion(pqxx::work &work, const std::string &site, std::int64_t id,
                     const json &deleted, const std::string &address)
{
    // The test for confirmed_at makes a confirmation count once. A repeated one, an unknown order
    // or an order not meant for this site changes no row, so the first time and list stay and no
    // second audit entry is written.
    if (work.exec_params("UPDATE deletion_sites SET confirmed_at = now(), calls = $3::jsonb "
                         "WHERE deletion = $1 AND site = $2 AND confirmed_at IS NULL",
                         id, site, deleted.dump())
            .affected_rows() == 0)
        return false;
    // The site itself stands as the one who acted. The detail holds the number of entries in its
    // list, so an array of three calls is noted as "3".
    writeAudit(work, {site,
                      {},
                      AuditAction::DeletionConfirmed,
                      std::nullopt,
                      auditDetail({{"deletion", std::to_string(id)},
                                   {"calls", std::to_string(deleted.size())}}),
                      address});
    return true;
}

json deletionList(pqxx::work &work)
{
    json list = json::array();
    // The counts are subqueries because joining both tables would multiply the rows: an order with
    // 3 deleted calls and 2 sites would count 6 of each. An order that matched nothing still
    // appears, with 0 calls.
    const auto rows =
        work.exec(std::string("SELECT id, number, from_time, to_time, reason, ordered_by, "
                              "to_char(ordered_at AT TIME ZONE 'UTC', ") +
                  kUtcText +
                  "), (SELECT count(*) FROM deleted_calls WHERE deletion = deletions.id), "
                  "(SELECT count(*) FROM deletion_sites WHERE deletion = deletions.id), "
                  "(SELECT count(*) FROM deletion_sites WHERE deletion = deletions.id "
                  "AND confirmed_at IS NOT NULL) FROM deletions ORDER BY id DESC");
    for (const auto &row : rows)
        list.push_back({{"id", row[0].as<std::int64_t>()},
                        {"number", row[1].as<std::string>()},
                        {"from", optionalJson(row[2])},
                        {"to", row[3].as<std::string>()},
                        {"reason", row[4].as<std::string>()},
                        {"ordered_by", row[5].as<std::string>()},
                        {"ordered_at", row[6].as<std::string>()},
                        {"calls", row[7].as<std::int64_t>()},
                        {"sites", row[8].as<std::int64_t>()},
                        {"sites_confirmed", row[9].as<std::int64_t>()}});
    return list;
}

// The full account of one order: the calls deleted in the archive, then each site's confirmation.
// An unknown id gives nullopt, while a known order without calls gives an empty list.
std::optional<json> deletionReport(pqxx::work &work, std::int64_t id)
{
    const auto orders =
        work.exec_params(std::string("SELECT number, from_time, to_time, reason, ordered_by, "
                                     "to_char(ordered_at AT TIME ZONE 'UTC', ") +
                             kUtcText + ") FROM deletions WHERE id = $1",
                         id);
    if (orders.empty())
        return std::nullopt;
    const auto &order = orders[0];
    json deleted = json::array();
    for (const auto &row :
         work.exec_params("SELECT site, id, start, recording_sha256, recording_deleted FROM "
                          "deleted_calls WHERE deletion = $1 ORDER BY start, site, id",
                          id))
        deleted.push_back({{"site", row[0].as<std::string>()},
                           {"id", row[1].as<std::int64_t>()},
                           {"start", row[2].as<std::string>()},
                           {"recording_sha256", optionalJson(row[3])},
                           {"recording_deleted", row[4].as<bool>()}});
    // A site that has not confirmed yet is listed too, with null for its time and its calls. The
    // stored calls are parsed so that they stand in the report as JSON and not as a quoted string.
    json sites = json::array();
    for (const auto &row : work.exec_params(
             std::string("SELECT site, to_char(confirmed_at AT TIME ZONE 'UTC', ") + kUtcText +
                 "), calls FROM deletion_sites WHERE deletion = $1 ORDER BY site",
             id))
        sites.push_back({{"site", row[0].as<std::string>()},
                         {"confirmed_at", optionalJson(row[1])},
                         {"calls", row[2].is_null() ? json() : json::parse(row[2].c_str())}});
    return json{{"deletion", id},
                {"number", order[0].as<std::string>()},
                {"from", optionalJson(order[1])},
                {"to", order[2].as<std::string>()},
                {"reason", order[3].as<std::string>()},
                {"ordered_by", order[4].as<std::string>()},
                {"ordered_at", order[5].as<std::string>()},
                {"archive_deleted", deleted},
                {"sites", sites}};
}

// The sent calls that the archive should take, in the order sent. A call is left out when it is
// older than the site's limit or when a deletion order covers it, unless a hold protects it: the
// hold outweighs both reasons.
std::vector<calls::StoredCall> wantedCalls(pqxx::work &work, const std::string &site,
                                           const std::vector<calls::StoredCall> &sent,
                                           calls::Time now)
{
    static const std::string keptDays = "SELECT calls_days FROM sites WHERE name = $1";
    const auto days = execPrepared(work, "site_calls_days", keptDays, site);
    std::optional<std::string> oldestKept;
    // No row or a NULL limit leaves oldestKept empty, which means no age limit. The days are
    // widened to 64 bits before they are multiplied, since 24,856 days are already more seconds
    // than a 32-bit int can hold. With 30 days and a present time of 31 March 12:00, a call of 1
    // March 12:00 is still kept and one of 11:59 is not.
    if (!days.empty() && !days[0][0].is_null())
        oldestKept =
            calls::formatUtc(now - calls::seconds(std::int64_t{days[0][0].as<int>()} * 86400));
    // The calls travel as one JSON parameter, so a single query judges them together. Their place
    // in the list goes along, because it is what links a returned row to its call.
    nlohmann::json rows = nlohmann::json::array();
    for (std::size_t place = 0; place < sent.size(); ++place)
        rows.push_back({{"place", place},
                        {"site", site},
                        {"start", calls::formatUtc(sent[place].call.seizure)},
                        {"ani", sent[place].call.callingNumber},
                        {"dnis", sent[place].call.dialledNumber}});
    // Each call as a row of `calls`, for the holds' condition.
    static const std::string unwantedSql =
        std::string("SELECT calls.place FROM json_to_recordset($1) "
                    "AS calls(place bigint, site text, start text, ani text, dnis text) "
                    "WHERE (calls.start < $2 OR EXISTS (SELECT 1 "
                    "FROM deletions WHERE (calls.ani = deletions.number OR "
                    "calls.dnis = deletions.number) AND (deletions.from_time IS NULL "
                    "OR calls.start >= deletions.from_time) "
                    "AND calls.start < deletions.to_time)) AND NOT ") +
        kHeld;
    // An empty oldestKept arrives as NULL. Comparing with NULL is not true, so the age test then
    // rules out nothing and the deletion orders alone decide.
    const auto unwanted = work.exec_params(unwantedSql, rows.dump(), oldestKept);
    // The query names the calls to leave out, so a call it does not mention is kept.
    std::vector<bool> kept(sent.size(), true);
    for (const auto &row : unwanted)
        kept[row[0].as<std::size_t>()] = false;
    std::vector<calls::StoredCall> wanted;
    for (std::size_t place = 0; place < sent.size(); ++place)
        if (kept[place])
            wanted.push_back(sent[place]);
    return wanted;
}

} // namespace archive
