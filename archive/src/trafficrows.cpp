// SPDX-License-Identifier: Apache-2.0
#include "archive/trafficrows.h"

#include "callrecord/utctime.h"
#include "callstore/callstore.h"
#include "e1/signalling/r2variants.h"
#include "prepared.h"
#include "trafficstats/slotcoding.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace archive {

namespace {

// The coded bytes as hexadecimal text, which a text column holds and libpq
// carries as it is.
std::string hex(const std::string &bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xf];
    }
    return text;
}

std::optional<std::string> bytesOf(std::string_view text)
{
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string bytes(text.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = digit(text[2 * i]);
        const int low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// A text field as libpq holds it, not copied: a month of every trunk is
// tens of thousands of quarter hours.
std::string_view textOf(const pqxx::field &field)
{
    return {field.c_str(), field.size()};
}

[[noreturn]] void damaged(const char *what)
{
    throw std::runtime_error(std::string("the archive's traffic ") + what +
                             " are damaged: not the coding of a quarter hour");
}

traffic::SlotTraffic countersOf(const pqxx::field &counters, const pqxx::field &peak)
{
    const auto bytes = bytesOf(textOf(counters));
    const auto decoded = bytes ? traffic::decodeCounters(*bytes, peak.as<int>())
                               : std::optional<traffic::SlotTraffic>();
    if (!decoded)
        damaged("counters");
    return *decoded;
}

constexpr std::int64_t kBuildSlice = 100'000;

using ProfileKey = std::pair<calls::TrafficTrunk, traffic::Slot>;

nlohmann::json trunkRow(const calls::TrafficTrunk &trunk)
{
    return {{"site", trunk.site}, {"board", trunk.board}};
}

nlohmann::json partRow(const calls::TrafficPart &part)
{
    nlohmann::json row = trunkRow(part.trunk);
    row["variant"] = part.variant;
    return row;
}

// The keys, each as `each` writes it, `between` between two.
std::string listed(const std::vector<std::string> &keys,
                   const std::function<std::string(const std::string &)> &each,
                   const std::string &between)
{
    std::string text;
    for (const std::string &key : keys)
        text += (text.empty() ? "" : between) + each(key);
    return text;
}

// The rows of a table of quarter hours that `wanted` names (a JSON array
// of the table's `keys`), each made first if it is not there (`made`, its
// other columns, taking `empty`), then locked, in the keys' order: two
// servers storing the same quarter hours at once take them in the same
// order, the second waiting for the first's commit, then reading what it
// left. Each row read is its keys, then `read` (columns named with their
// table's name).
pqxx::result lockedQuarterHours(pqxx::work &work, const std::string &table,
                                const std::vector<std::string> &keys, const std::string &read,
                                const std::string &made, const std::string &empty,
                                const nlohmann::json &wanted)
{
    const auto plain = [](const std::string &key) { return key; };
    const auto ofTable = [&table](const std::string &key) { return table + '.' + key; };
    const auto matched = [&table](const std::string &key) {
        return table + '.' + key + " = wanted." + key;
    };
    const std::string body = wanted.dump();
    execPrepared(work, "make_" + table,
                 "INSERT INTO " + table + " (" + listed(keys, plain, ", ") + ", " + made +
                     ") SELECT " + listed(keys, plain, ", ") + ", " + empty +
                     " FROM json_populate_recordset(NULL::" + table + ", $1) ORDER BY " +
                     listed(keys, plain, ", ") + " ON CONFLICT DO NOTHING",
                 body);
    return work.exec_params("SELECT " + listed(keys, ofTable, ", ") + ", " + read + " FROM " +
                                table + " JOIN json_populate_recordset(NULL::" + table +
                                ", $1) AS wanted ON " + listed(keys, matched, " AND ") +
                                " ORDER BY " + listed(keys, ofTable, ", ") + " FOR UPDATE OF " +
                                table,
                            body);
}

} // namespace

void addTraffic(pqxx::work &work, const std::map<calls::TrafficPart, traffic::TrunkTraffic> &added)
{
    if (added.empty())
        return;
    // The profile is the trunk's, whatever the variant (as the store's):
    // each quarter hour's, of every variant of the batch's calls.
    std::map<ProfileKey, traffic::SlotProfile> profiles;
    nlohmann::json parts = nlohmann::json::array();
    nlohmann::json quarterHours = nlohmann::json::array();
    for (const auto &[part, traffic] : added) {
        parts.push_back(partRow(part));
        std::set<traffic::Slot> slots;
        for (const auto &entry : traffic.quarterHours)
            slots.insert(entry.first);
        for (const auto &[slot, profile] : traffic.profiles) {
            slots.insert(slot);
            profiles[{part.trunk, slot}].add(profile);
        }
        for (const traffic::Slot slot : slots) {
            nlohmann::json row = partRow(part);
            row["slot"] = slot;
            quarterHours.push_back(std::move(row));
        }
    }
    execPrepared(work, "make_traffic_trunks",
                 "INSERT INTO traffic_trunks (site, board, variant) SELECT site, board, "
                 "variant FROM json_populate_recordset(NULL::traffic_trunks, $1) "
                 "ORDER BY site, board, variant ON CONFLICT DO NOTHING",
                 parts.dump());
    std::map<ProfileKey, int> peaks;
    if (!profiles.empty()) {
        nlohmann::json wanted = nlohmann::json::array();
        for (const auto &entry : profiles) {
            nlohmann::json row = trunkRow(entry.first.first);
            row["slot"] = entry.first.second;
            wanted.push_back(std::move(row));
        }
        nlohmann::json held = nlohmann::json::array();
        for (const auto &row : lockedQuarterHours(
                 work, "traffic_profiles", {"site", "board", "slot"}, "traffic_profiles.held",
                 "held", work.quote(hex(traffic::encodeProfile(traffic::SlotProfile()))), wanted)) {
            const ProfileKey key{{row[0].as<std::string>(), row[1].as<int>()},
                                 row[2].as<traffic::Slot>()};
            const auto bytes = bytesOf(textOf(row[3]));
            auto profile = bytes ? traffic::decodeProfile(*bytes) : std::nullopt;
            if (!profile)
                damaged("profiles");
            profile->add(profiles.at(key));
            peaks[key] = profile->peak();
            nlohmann::json written = trunkRow(key.first);
            written["slot"] = key.second;
            written["held"] = hex(traffic::encodeProfile(*profile));
            held.push_back(std::move(written));
        }
        work.exec_params("UPDATE traffic_profiles SET held = written.held "
                         "FROM json_populate_recordset(NULL::traffic_profiles, $1) AS written "
                         "WHERE traffic_profiles.site = written.site AND "
                         "traffic_profiles.board = written.board AND "
                         "traffic_profiles.slot = written.slot",
                         held.dump());
    }
    nlohmann::json merged = nlohmann::json::array();
    for (const auto &row : lockedQuarterHours(work, "traffic", {"site", "board", "variant", "slot"},
                                              "traffic.counters, traffic.peak", "peak, counters",
                                              "0, ''", quarterHours)) {
        const calls::TrafficPart part{{row[0].as<std::string>(), row[1].as<int>()},
                                      row[2].as<std::string>()};
        const auto slot = row[3].as<traffic::Slot>();
        traffic::SlotTraffic counters = countersOf(row[4], row[5]);
        const traffic::TrunkTraffic &traffic = added.at(part);
        if (const auto found = traffic.quarterHours.find(slot); found != traffic.quarterHours.end())
            counters.add(found->second);
        if (traffic.profiles.count(slot) > 0)
            counters.peak = peaks.at({part.trunk, slot});
        nlohmann::json written = partRow(part);
        written["slot"] = slot;
        written["peak"] = counters.peak;
        written["counters"] = hex(traffic::encodeCounters(counters));
        merged.push_back(std::move(written));
    }
    work.exec_params("UPDATE traffic SET peak = written.peak, counters = written.counters "
                     "FROM json_populate_recordset(NULL::traffic, $1) AS written "
                     "WHERE traffic.site = written.site AND traffic.board = written.board AND "
                     "traffic.variant = written.variant AND traffic.slot = written.slot",
                     merged.dump());
}

namespace {

// What a build settled, into tables made in its own transaction, which no
// one else sees until it commits: each quarter hour is written once, as
// no call still to be read can change it, so it goes by COPY, not merged
// row by row as a site's batch is. A quarter hour's profile is the trunk's,
// of its calls of every variant, and its peak that of each of the trunk's
// variants whose calls are held in it, as a site's batch leaves them.
void copyTraffic(pqxx::work &work, std::map<calls::TrafficPart, traffic::TrunkTraffic> &settled)
{
    std::map<calls::TrafficTrunk, std::map<traffic::Slot, traffic::SlotProfile>> profiles;
    for (const auto &[part, traffic] : settled) {
        work.exec_params("INSERT INTO traffic_trunks (site, board, variant) VALUES ($1, $2, $3) "
                         "ON CONFLICT DO NOTHING",
                         part.trunk.site, part.trunk.board, part.variant);
        for (const auto &[slot, profile] : traffic.profiles)
            profiles[part.trunk][slot].add(profile);
    }
    pqxx::stream_to quarterHours(
        work, "traffic",
        std::vector<std::string>{"site", "board", "variant", "slot", "peak", "counters"});
    for (auto &[part, traffic] : settled) {
        for (const auto &entry : traffic.profiles)
            traffic.quarterHours[entry.first].peak = profiles.at(part.trunk).at(entry.first).peak();
        for (const auto &[slot, counters] : traffic.quarterHours)
            quarterHours << std::make_tuple(part.trunk.site, part.trunk.board, part.variant, slot,
                                            counters.peak, hex(traffic::encodeCounters(counters)));
    }
    quarterHours.complete();
    pqxx::stream_to held(work, "traffic_profiles",
                         std::vector<std::string>{"site", "board", "slot", "held"});
    for (const auto &[trunk, slots] : profiles)
        for (const auto &[slot, profile] : slots)
            held << std::make_tuple(trunk.site, trunk.board, slot,
                                    hex(traffic::encodeProfile(profile)));
    held.complete();
}

// A build's progress on standard error while no one else listens to the
// connection's notices: libpqxx hands them to no one by default.
class NoticesOnStandardError final : public pqxx::errorhandler
{
public:
    using pqxx::errorhandler::errorhandler;
    bool operator()(const char message[]) noexcept override
    {
        std::fputs(message, stderr);
        return true;
    }
};

} // namespace

std::vector<calls::TrafficTrunk> trafficTrunks(pqxx::work &work)
{
    std::vector<calls::TrafficTrunk> trunks;
    for (const auto &row :
         work.exec("SELECT DISTINCT site, board FROM traffic_trunks ORDER BY site, board"))
        trunks.push_back({row[0].as<std::string>(), row[1].as<int>()});
    return trunks;
}

std::vector<calls::TrunkSlots> readTraffic(pqxx::work &work, const calls::TrafficQuery &query)
{
    std::vector<calls::TrunkSlots> all;
    for (const auto &part : work.exec_params(
             "SELECT site, board, variant FROM traffic_trunks "
             "WHERE ($1::text IS NULL OR site = $1) AND ($2::integer IS NULL OR board = $2) "
             "ORDER BY site, board, variant",
             query.site, query.board)) {
        const calls::TrafficTrunk trunk{part[0].as<std::string>(), part[1].as<int>()};
        const auto name = part[2].as<std::string>();
        const e1::R2Variant *variant = e1::variantNamed(name);
        if (!variant)
            throw std::runtime_error("the archive's traffic names the R2 variant " + name +
                                     ", which this e1archive does not know");
        if (all.empty() || all.back().trunk != trunk)
            all.push_back({trunk, {}});
        traffic::VariantSlots &read = all.back().variants.emplace_back();
        read.variant = variant;
        const pqxx::result rows = work.exec_params(
            "SELECT slot, counters, peak FROM traffic WHERE site = $1 AND board = $2 "
            "AND variant = $3 AND slot >= $4 AND slot < $5 ORDER BY slot",
            trunk.site, trunk.board, name, traffic::slotOf(query.from + traffic::kSlotLength - 1),
            traffic::slotOf(query.to + traffic::kSlotLength - 1));
        // Made once: a quarter hour's counters are over 400 bytes, and a
        // month's grown one by one were copied over and over.
        read.quarterHours.reserve(rows.size());
        for (const auto &row : rows)
            read.quarterHours.emplace_back(row[0].as<traffic::Slot>(), countersOf(row[1], row[2]));
    }
    return all;
}

void buildTraffic(pqxx::work &work)
{
    const auto total = work.exec1("SELECT count(*) FROM calls")[0].as<std::int64_t>();
    std::optional<NoticesOnStandardError> onStandardError;
    if (total > 0 && work.conn().get_errorhandlers().empty())
        onStandardError.emplace(work.conn());
    const calls::UpgradeProgress tell = calls::inTenths([&](std::int64_t done, std::int64_t all) {
        if (all > 0)
            work.conn().process_notice("e1archive: building the traffic figures from the calls: " +
                                       std::to_string(done) + " of " + std::to_string(all) + "\n");
    });
    std::map<calls::TrafficPart, traffic::TrunkTraffic> open;
    const auto settle = [&](traffic::Slot before) {
        std::map<calls::TrafficPart, traffic::TrunkTraffic> done;
        for (auto &[part, traffic] : open) {
            traffic::TrunkTraffic finished;
            finished.quarterHours.insert(traffic.quarterHours.begin(),
                                         traffic.quarterHours.lower_bound(before));
            traffic.quarterHours.erase(traffic.quarterHours.begin(),
                                       traffic.quarterHours.lower_bound(before));
            finished.profiles.insert(traffic.profiles.begin(),
                                     traffic.profiles.lower_bound(before));
            traffic.profiles.erase(traffic.profiles.begin(), traffic.profiles.lower_bound(before));
            if (!finished.quarterHours.empty() || !finished.profiles.empty())
                done.emplace(part, std::move(finished));
        }
        copyTraffic(work, done);
    };
    tell(0, total);
    std::int64_t done = 0;
    // Oldest first by the calls' index, a slice after the last one read:
    // an empty seizure comes before every call's.
    std::pair<std::string, std::int64_t> after = {"", 0};
    for (;;) {
        // Only the columns every version since the sixth has: a later one's
        // are not there yet.
        const auto rows = work.exec_params(
            "SELECT archive_id, site, board, start, answer, \"end\", duration, result, category, "
            "variant FROM calls WHERE (start, archive_id) > ($1, $2) "
            "ORDER BY start, archive_id LIMIT $3",
            after.first, after.second, kBuildSlice);
        for (const auto &row : rows) {
            calls::CallRecord call;
            call.board = row[2].as<int>();
            call.seizure = calls::parseUtc(row[3].as<std::string>()).value_or(0);
            if (!row[4].is_null())
                call.answer = calls::parseUtc(row[4].as<std::string>());
            if (!row[5].is_null())
                call.end = calls::parseUtc(row[5].as<std::string>());
            if (call.answer)
                call.clear =
                    *call.answer + calls::milliseconds(std::llround(row[6].as<double>() * 1000));
            if (!row[7].is_null())
                call.bSignal = row[7].as<int>();
            if (!row[8].is_null())
                call.category = row[8].as<int>();
            open[{{row[1].as<std::string>(), call.board}, row[9].as<std::string>()}].add(call);
        }
        done += static_cast<std::int64_t>(rows.size());
        if (rows.empty())
            break;
        const auto &last = rows[rows.size() - 1];
        after = {last[3].as<std::string>(), last[0].as<std::int64_t>()};
        // The calls still to come are seized at the last one's time or
        // later: the quarter hours before its own are done.
        settle(traffic::slotOf(calls::parseUtc(after.first).value_or(0)));
        tell(done, total);
    }
    settle(std::numeric_limits<traffic::Slot>::max());
    tell(total, total);
}

} // namespace archive
