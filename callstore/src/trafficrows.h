// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "sqlite.h"

#include "callstore/traffic.h"
#include "trafficstats/slots.h"

#include <optional>
#include <vector>

// The store's traffic tables: each trunk's quarter hours (their counters and
// peak, by the variant of the calls, and apart the trunk's profile the peak
// comes from), kept as calls are added.
namespace calls::detail {

class TrafficRows final
{
public:
    explicit TrafficRows(sql::Database &db) : db_(db) {}

    // Adds what calls of one trunk and variant left to the store's quarter
    // hours, merging each with what it holds.
    void add(const TrafficPart &part, const traffic::TrunkTraffic &added);

private:
    sql::Statement &cached(std::optional<sql::Statement> &slot, const char *text);

    sql::Database &db_;
    std::optional<sql::Statement> trunk_;
    std::optional<sql::Statement> readSlot_;
    std::optional<sql::Statement> writeSlot_;
    std::optional<sql::Statement> readProfile_;
    std::optional<sql::Statement> writeProfile_;
};

// The call's times as the store reads them back: to the millisecond, its
// clear its answer plus the conversation kept. Its traffic is counted from
// them, as a build from the stored calls counts it.
CallRecord asReadBack(const CallRecord &call);

std::vector<TrafficTrunk> trafficTrunks(sql::Database &db);
// The quarter hours; a row whose bytes are not a coding of them, or that
// names a variant this e1logger does not know, is an sql::Error.
std::vector<TrunkSlots> readTraffic(sql::Database &db, const TrafficQuery &query);

// Fills the empty tables from every call of the store, oldest first,
// telling the connection's progress as it goes.
void buildTraffic(sql::Database &db);

} // namespace calls::detail
