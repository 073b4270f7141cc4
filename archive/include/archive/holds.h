// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/time.h"

#include <pqxx/pqxx>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace archive {

// An order the archive cannot carry out as given (a hold of none, a site
// of none, a number that is not one): the reason for the user.
class OrderRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Calls chosen by a number (calling or dialled, whole), perhaps of one
// site and seized in a span: kept, whatever retention and deletions say.
struct HoldScope
{
    std::string number;
    std::optional<std::string> site;
    std::optional<calls::Time> from;
    std::optional<calls::Time> to;
};

struct Hold
{
    std::int64_t id = 0;
    HoldScope scope;
    std::string reason;
    std::string setBy;
    std::string setAt;
    // Empty while the hold holds.
    std::string releasedBy;
    std::string releasedAt;
    std::string releaseReason;
};

// Who does it, and from where, as the audit keeps it.
struct Actor
{
    std::string name;
    std::string address;
};

// Sets a hold and audits it: its id.
std::int64_t setHold(pqxx::work &work, const HoldScope &scope, const std::string &reason,
                     const Actor &actor);
// Releases a hold that holds, and audits it.
void releaseHold(pqxx::work &work, std::int64_t id, const std::string &reason, const Actor &actor);
// Every hold, newest first.
std::vector<Hold> holds(pqxx::work &work);
// The holds that hold, of every site or of this one.
std::vector<HoldScope> holdsOfSite(pqxx::work &work, const std::string &site);

// An SQL condition true for a call of the table `calls` that a hold keeps.
inline constexpr const char *kHeld =
    "EXISTS (SELECT 1 FROM holds WHERE holds.released_at IS NULL "
    "AND (calls.ani = holds.number OR calls.dnis = holds.number) "
    "AND (holds.site IS NULL OR holds.site = calls.site) "
    "AND (holds.from_time IS NULL OR calls.start >= holds.from_time) "
    "AND (holds.to_time IS NULL OR calls.start < holds.to_time))";

} // namespace archive
