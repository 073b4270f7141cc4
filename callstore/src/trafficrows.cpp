// SPDX-License-Identifier: Apache-2.0
#include "trafficrows.h"

#include "callrecord/utctime.h"
#include "e1/signalling/r2variants.h"
#include "trafficstats/slotcoding.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace calls::detail {

namespace {

// Throws instead of returning an empty value, so that damaged figures are neither shown as zero
// nor written back as a new sum.
[[noreturn]] void damaged(const char *what)
{
    throw sql::Error(SQLITE_CORRUPT, std::string("the store's traffic ") + what +
                                         " are damaged: not the coding of a quarter hour");
}

// Calls read between reports of the build's progress, and between writing
// the quarter hours they finished.
constexpr std::int64_t kBuildSlice = 100'000;

} // namespace

// Prepares the statement at first use and keeps it. A filled slot ignores the text, so each slot
// must go with one SQL text. The reset is needed because SQLite refuses to bind to a statement
// that is still being stepped; old bindings remain, so callers bind each parameter anew.
sql::Statement &TrafficRows::cached(std::optional<sql::Statement> &slot, const char *text)
{
    if (!slot)
        slot.emplace(db_.prepare(text));
    slot->reset();
    return *slot;
}

// Adds to the stored figures by reading each quarter hour, merging and replacing it. The read and
// the write are separate statements, so the sums hold as long as no other connection writes
// between them.
void TrafficRows::add(const TrafficPart &part, const traffic::TrunkTraffic &added)
{
    const TrafficTrunk &trunk = part.trunk;
    auto &known = cached(trunk_, "INSERT OR IGNORE INTO traffic_trunks (site, board, variant) "
                                 "VALUES (?1, ?2, ?3)");
    known.bind(1, trunk.site).bind(2, trunk.board).bind(3, part.variant);
    known.step();

    // A quarter hour may be in one of the two maps alone, so their keys are united and each row is
    // rewritten once.
    std::set<traffic::Slot> quarterHours;
    for (const auto &entry : added.quarterHours)
        quarterHours.insert(entry.first);
    for (const auto &entry : added.profiles)
        quarterHours.insert(entry.first);
    for (const traffic::Slot slot : quarterHours) {
        traffic::SlotTraffic merged;
        auto &read = cached(readSlot_, "SELECT counters, peak FROM traffic WHERE site = ?1 "
                                       "AND board = ?2 AND variant = ?3 AND slot = ?4");
        read.bind(1, trunk.site).bind(2, trunk.board).bind(3, part.variant).bind(4, slot);
        // Without a row the sum starts from an empty quarter hour.
        if (read.step()) {
            const auto stored =
                traffic::decodeCounters(read.blob(0), static_cast<int>(read.integer(1)));
            if (!stored)
                damaged("counters");
            merged = *stored;
        }
        // The row is already decoded into merged, so the read is ended before the same row is
        // replaced.
        read.reset();
        if (const auto found = added.quarterHours.find(slot); found != added.quarterHours.end())
            merged.add(found->second);

        // The profile is the trunk's, whatever the variant: the peak of
        // each of its variants' quarter hours is the trunk's, as it was when
        // that variant's last call was counted, so that the greatest of them
        // is the trunk's now.
        if (const auto found = added.profiles.find(slot); found != added.profiles.end()) {
            // An example with two variants: a call of the first brings the trunk's peak to 3, then
            // one of the second brings it to 5. The rows hold 3 and 5, and the greater is the
            // trunk's. Without an added profile the stored peak stays as it was.
            traffic::SlotProfile profile;
            auto &readHeld = cached(readProfile_, "SELECT held FROM traffic_profiles "
                                                  "WHERE site = ?1 AND board = ?2 AND slot = ?3");
            readHeld.bind(1, trunk.site).bind(2, trunk.board).bind(3, slot);
            if (readHeld.step()) {
                const auto stored = traffic::decodeProfile(readHeld.blob(0));
                if (!stored)
                    damaged("profiles");
                profile = *stored;
            }
            readHeld.reset();
            profile.add(found->second);
            merged.peak = profile.peak();
            auto &writeHeld =
                cached(writeProfile_, "INSERT OR REPLACE INTO traffic_profiles "
                                      "(site, board, slot, held) VALUES (?1, ?2, ?3, ?4)");
            writeHeld.bind(1, trunk.site).bind(2, trunk.board).bind(3, slot);
            writeHeld.bindBlob(4, traffic::encodeProfile(profile));
            writeHeld.step();
        }

        auto &write = cached(writeSlot_, "INSERT OR REPLACE INTO traffic "
                                         "(site, board, variant, slot, peak, counters) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        write.bind(1, trunk.site).bind(2, trunk.board).bind(3, part.variant).bind(4, slot);
        write.bind(5, merged.peak).bindBlob(6, traffic::encodeCounters(merged));
        write.step();
    }
}

CallRecord asReadBack(const CallRecord &call)
{
    // Rounds down to whole milliseconds, and a time before 1970 becomes 0: 1,234,567 becomes
    // 1,234,000.
    const auto toMillisecond = [](Time time) { return std::max<Time>(time, 0) / 1000 * 1000; };
    CallRecord read = call;
    read.seizure = toMillisecond(call.seizure);
    if (call.answer) {
        read.answer = toMillisecond(*call.answer);
        // The talk time is rounded and added to the rounded answer, because buildTraffic() also
        // gets the clearing from answer and duration. With an answer at 1,000,900 and a talk time
        // of 1,000,200 this gives 2,000,000, where rounding the clearing at 2,001,100 itself would
        // give 2,001,000.
        read.clear = *read.answer + call.talkTime() / 1000 * 1000;
    }
    if (call.end)
        read.end = toMillisecond(*call.end);
    return read;
}

std::vector<TrafficTrunk> trafficTrunks(sql::Database &db)
{
    // The table has a row for each variant of a trunk, so DISTINCT is needed to name the trunk
    // once.
    auto statement =
        db.prepare("SELECT DISTINCT site, board FROM traffic_trunks ORDER BY site, board");
    std::vector<TrafficTrunk> trunks;
    while (statement.step())
        trunks.push_back({statement.text(0), static_cast<int>(statement.integer(1))});
    return trunks;
}

std::vector<TrunkSlots> readTraffic(sql::Database &db, const TrafficQuery &query)
{
    auto parts = db.prepare("SELECT site, board, variant FROM traffic_trunks "
                            "ORDER BY site, board, variant");
    auto statement = db.prepare("SELECT counters, peak, slot FROM traffic "
                                "WHERE site = ?1 AND board = ?2 AND variant = ?3 "
                                "AND slot >= ?4 AND slot < ?5 ORDER BY slot");
    std::vector<TrunkSlots> all;
    while (parts.step()) {
        const TrafficTrunk trunk{parts.text(0), static_cast<int>(parts.integer(1))};
        if ((query.site && trunk.site != *query.site) ||
            (query.board && trunk.board != *query.board))
            continue;
        const std::string name = parts.text(2);
        const e1::R2Variant *variant = e1::variantNamed(name);
        // An unknown variant stops the whole reading, as leaving it out would give totals that are
        // too low without a word.
        if (!variant)
            throw sql::Error(SQLITE_ERROR, "the store's traffic names the R2 variant " + name +
                                               ", which this e1logger does not know");
        // Rows come ordered by site and board, so a trunk's variants follow each other and
        // comparing with the last entry is enough to group them.
        if (all.empty() || all.back().trunk != trunk)
            all.push_back({trunk, {}});
        traffic::VariantSlots &read = all.back().variants.emplace_back();
        read.variant = variant;
        statement.reset();
        // Both ends are rounded up to the start of a quarter hour, so one belongs to the query
        // when it begins within it. From 10:05 to 11:05 gives those from 10:15 to 11:00 inclusive,
        // and two adjoining queries share none.
        statement.bind(1, trunk.site)
            .bind(2, trunk.board)
            .bind(3, name)
            .bind(4, traffic::slotOf(query.from + traffic::kSlotLength - 1))
            .bind(5, traffic::slotOf(query.to + traffic::kSlotLength - 1));
        while (statement.step()) {
            const auto counters =
                traffic::decodeCounters(statement.blob(0), static_cast<int>(statement.integer(1)));
            if (!counters)
                damaged("counters");
            read.quarterHours.emplace_back(statement.integer(2), *counters);
        }
    }
    return all;
}

// Goes through the calls once, gathering quarter hours in memory by trunk and variant and writing
// them in slices, so that memory does not grow with the whole history.
void buildTraffic(sql::Database &db)
{
    auto count = db.prepare("SELECT count(*) FROM calls");
    count.step();
    const std::int64_t total = count.integer(0);
    // Only the columns the traffic needs, by the names every version since
    // the eighth has: a later version's columns are not there yet.
    auto calls = db.prepare("SELECT site, board, start, answer, \"end\", duration, result, "
                            "category, variant FROM calls ORDER BY id");
    TrafficRows rows(db);
    std::map<TrafficPart, traffic::TrunkTraffic> open;
    // Writes the quarter hours before `before`, which no later call (seized
    // later) can change.
    const auto settle = [&](traffic::Slot before) {
        // lower_bound() gives the first key not below the limit: of 10, 11 and 12 with a limit of
        // 12, the first two are written and erased. If a later call still falls in a written
        // quarter hour, rows.add() merges it into the stored row.
        for (auto &[part, traffic] : open) {
            traffic::TrunkTraffic done;
            done.quarterHours.insert(traffic.quarterHours.begin(),
                                     traffic.quarterHours.lower_bound(before));
            traffic.quarterHours.erase(traffic.quarterHours.begin(),
                                       traffic.quarterHours.lower_bound(before));
            done.profiles.insert(traffic.profiles.begin(), traffic.profiles.lower_bound(before));
            traffic.profiles.erase(traffic.profiles.begin(), traffic.profiles.lower_bound(before));
            if (!done.quarterHours.empty() || !done.profiles.empty())
                rows.add(part, done);
        }
    };
    std::int64_t done = 0;
    db.progress(0, total);
    while (calls.step()) {
        CallRecord call;
        call.board = static_cast<int>(calls.integer(1));
        // A start that cannot be read counts as 0, the beginning of 1970, so the call is still
        // included.
        call.seizure = parseUtc(calls.text(2)).value_or(0);
        if (!calls.isNull(3))
            call.answer = parseUtc(calls.text(3));
        if (!calls.isNull(4))
            call.end = parseUtc(calls.text(4));
        // The duration is in seconds: 12.345 becomes 12,345 milliseconds. Rounding matters, since
        // a fraction held just below its value would otherwise lose a millisecond.
        if (call.answer)
            call.clear = *call.answer + milliseconds(std::llround(calls.real(5) * 1000));
        if (!calls.isNull(6))
            call.bSignal = static_cast<int>(calls.integer(6));
        if (!calls.isNull(7))
            call.category = static_cast<int>(calls.integer(7));
        open[{{calls.text(0), call.board}, calls.text(8)}].add(call);
        if (++done % kBuildSlice == 0) {
            // The quarter hour of the call just read stays open, as the next calls may fall in it
            // too.
            settle(traffic::slotOf(call.seizure));
            db.progress(done, total);
        }
    }
    // The greatest slot as the limit writes what is still open.
    settle(std::numeric_limits<traffic::Slot>::max());
    // Tells the end even when the last slice was not full. With no calls the total is 0, so a
    // listener must not divide by it unchecked.
    db.progress(total, total);
}

} // namespace calls::detail
