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

// Adds what new calls left to the archive's quarter hours, by trunk and
// variant, merging each with what it holds; two servers storing at once
// wait for each other.
void addTraffic(pqxx::work &work, const std::map<calls::TrafficPart, traffic::TrunkTraffic> &added);

// The trunks, once whatever the variants of their calls.
std::vector<calls::TrafficTrunk> trafficTrunks(pqxx::work &work);
// The quarter hours of the trunks the query takes; a row whose bytes are
// not a coding of them, or that names a variant this e1archive does not
// know, is a std::runtime_error.
std::vector<calls::TrunkSlots> readTraffic(pqxx::work &work, const calls::TrafficQuery &query);

// Fills the empty tables, made in the same transaction, from every call,
// oldest first, telling how far it has come (its start, each tenth, its
// end; nothing without calls) as notices of the transaction's connection:
// on standard error while no handler of the caller's listens to them.
void buildTraffic(pqxx::work &work);

} // namespace archive
