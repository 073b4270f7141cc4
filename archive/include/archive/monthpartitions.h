// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/time.h"

#include <pqxx/pqxx>

#include <string>
#include <vector>

namespace archive {

// A month's partition of `calls`: the calls seized from `from` to before
// `to`, both a month's first instant as a call's start is written
// ("2026-05-01T00:00:00.000Z", "2026-06-01T00:00:00.000Z"), compared byte
// by byte, so that a search from one month's start to another's reads only
// their partitions.
struct MonthPartition
{
    std::string name;
    std::string from;
    std::string to;
};

// How many months after the present one have their partition made ahead.
inline constexpr int kMonthsAhead = 2;

// The month of `now` and the next kMonthsAhead get their partitions, and so
// does every month of a call in the default partition (which takes a call of
// a month without one, so that none is ever refused): its calls move into
// their month's. Runs at start and with each retention sweep; several
// servers may run it at once.
void makeMonthPartitions(pqxx::work &work, calls::Time now);
// The partitions of these months ("2026-05"), those not made yet.
void makePartitionsForMonths(pqxx::work &work, const std::vector<std::string> &months);

// The months' partitions, oldest first (the default partition is none of
// them).
std::vector<MonthPartition> monthPartitions(pqxx::work &work);

} // namespace archive
