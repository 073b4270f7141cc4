// SPDX-License-Identifier: Apache-2.0
// The deletions a site carries out on its own copies, and its
// confirmations.
#include "archive/deletions.h"
#include "callrecord/utctime.h"
#include "routes/answers.h"
#include "routes/handlers.h"
#include "routes/pathid.h"
#include "routes/requestcontext.h"

#include <httplib.h>

namespace archive {

namespace {

using nlohmann::json;

// A bound that is not set is sent as null, so the site gets the member in either case.
json optionalUtc(const std::optional<calls::Time> &time)
{
    return time ? json(calls::formatUtc(*time)) : json();
}

// A confirmation's calls: {"calls": [{"id", "start", "recording_sha256"}]},
// each member checked, as the report keeps them.
std::optional<json> confirmedCalls(const std::string &body)
{
    // Parsing without exceptions gives a discarded value for a body that is not JSON; it is no
    // object, so the check below refuses it like any other wrong shape.
    const json sent = json::parse(body, nullptr, false);
    if (!sent.is_object() || !sent.contains("calls") || !sent["calls"].is_array())
        return std::nullopt;
    json calls = json::array();
    for (const json &call : sent["calls"]) {
        // One wrong call refuses the whole confirmation, so nothing is recorded of a part of it.
        // The order of the tests matters: each member is known to exist, and to be a string,
        // before it is read.
        if (!call.is_object() || !call.contains("id") || !call["id"].is_number_integer() ||
            !call.contains("start") || !call["start"].is_string() ||
            !calls::parseUtc(call["start"].get<std::string>()))
            return std::nullopt;
        // A hash left out and a null one are the same, and both are kept as null.
        const json hash = call.value("recording_sha256", json());
        if (!hash.is_null() && !hash.is_string())
            return std::nullopt;
        // Only these three members are copied; whatever else the site sent with a call is dropped.
        calls.push_back({{"id", call["id"]}, {"start", call["start"]}, {"recording_sha256", hash}});
    }
    return calls;
}

} // namespace

// Tells the calling site its pending deletions, each with its number and bounds and with the
// scopes to be kept from it. The site is the one the route's access admitted, not one named in the
// request.
void listSiteDeletions(const httplib::Request &, httplib::Response &response,
                       RequestContext &context)
{
    json list = json::array();
    for (const PendingDeletion &pending : context.database.transact(
             [&](pqxx::work &work) { return pendingDeletions(work, context.site); })) {
        // An array even when nothing is held, so that the site reads [] and not null.
        json kept = json::array();
        for (const HoldScope &hold : pending.kept)
            kept.push_back({{"number", hold.number},
                            {"from", optionalUtc(hold.from)},
                            {"to", optionalUtc(hold.to)}});
        list.push_back({{"id", pending.id},
                        {"number", pending.order.number},
                        {"from", optionalUtc(pending.order.from)},
                        {"to", optionalUtc(pending.order.to)},
                        {"kept", kept}});
    }
    answerJson(response, {{"deletions", list}});
}

// Checks the body, then records the confirmation for the calling site. The body is judged first,
// so a malformed one gets 400 even when the deletion does not exist.
void confirmSiteDeletion(const httplib::Request &request, httplib::Response &response,
                         RequestContext &context)
{
    const auto id = idIn(request.matches[1]);
    const auto calls = confirmedCalls(request.body);
    if (!calls)
        return answerError(response, 400,
                           "a confirmation is {\"calls\": [{\"id\", \"start\", "
                           "\"recording_sha256\"}, ...]}, the calls the site deleted");
    // Without an id the transaction is not begun, and the answer is the same 404 as when
    // confirmDeletion returns false. Once this is true the id has a value, which the answer below
    // relies on.
    const bool confirmed = id && context.database.transact([&](pqxx::work &work) {
        return confirmDeletion(work, context.site, *id, *calls, context.address);
    });
    if (!confirmed)
        return answerError(response, 404, "the site has no such deletion to confirm");
    answerJson(response, {{"confirmed", *id}});
}

} // namespace archive
