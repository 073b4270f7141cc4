// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "livestate/trunk.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>

namespace livestate {

// A trunk right now as JSON, what e1decode --status writes, a site's live
// feed sends and the archive's page shows:
//   {"trunk": 1, "name": "Placa 1", "at": UTC, "last_heard": UTC,
//    "calls_ended": N, "calls_answered": N,
//    "spans": [{"span": 1, "alarms": ["los", …], "crc_errors_last_minute": N,
//               "slips_last_minute": N, "unavailable": false}, …],
//    "channels": [{"channel": 1, "state": "talking", "direction": "incoming",
//                  "digits": "…", "calling": "…", "dialled": "…", "b_signal": 1,
//                  "since": UTC, "answered": UTC, "signalling_lost": false}, …]}
// Times are UTC text; members without a value are left out, and a free or
// blocked channel has no call's members. With `since`,
// only the spans and channels changed after that version are in it.
nlohmann::json trunkJson(const Trunk &trunk, calls::Time now, std::uint64_t since = 0);

// An update (trunkJson with `since`) merged into a trunk's whole JSON, span
// by span and channel by channel.
void mergeTrunkJson(nlohmann::json &whole, const nlohmann::json &update);

// A trunk's JSON from outside (a site's feed), refused with what is wrong
// (std::invalid_argument, "trunks[0].channels[3].state: …" from `where`)
// or rebuilt of exactly the members above, each checked.
nlohmann::json checkedTrunkJson(const nlohmann::json &trunk, const std::string &where);

} // namespace livestate
