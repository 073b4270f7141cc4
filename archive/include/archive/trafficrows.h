// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/traffic.h"
#include "trafficstats/slots.h"

#include <pqxx/pqxx>

#include <map>
#include <vector>

namespace archive {

// The archive's traffic tables, as the store's: each site's boards' quarter
// hours, kept as a site's calls are stored (in the same transaction).

// Adds what new calls left to the archive's quarter hours, merging each
// with what it holds; two servers storing at once wait for each other.
void addTraffic(pqxx::work &work,
                const std::map<calls::TrafficTrunk, traffic::TrunkTraffic> &added);

std::vector<calls::TrafficTrunk> trafficTrunks(pqxx::work &work);
// The quarter hours of the trunks the query takes; a row whose bytes are
// not a coding of them is a std::runtime_error.
std::vector<calls::TrunkSlots> readTraffic(pqxx::work &work, const calls::TrafficQuery &query);

// Fills the empty tables, made in the same transaction, from every call,
// oldest first, telling how far it has come (its start, each tenth, its
// end; nothing without calls) as notices of the transaction's connection:
// on standard error while no handler of the caller's listens to them.
void buildTraffic(pqxx::work &work);

} // namespace archive
