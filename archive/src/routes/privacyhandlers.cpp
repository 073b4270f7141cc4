// SPDX-License-Identifier: Apache-2.0
// Deletions on request and holds, as admins order them and auditors read
// them.
#include "archive/audit.h"
#include "archive/deletions.h"
#include "archive/holds.h"
#include "archive/searchrequest.h"
#include "callrecord/utctime.h"
#include "routes/answers.h"
#include "routes/formfields.h"
#include "routes/handlers.h"
#include "routes/pathid.h"
#include "routes/requestcontext.h"

#include <httplib.h>

namespace archive {

namespace {

using nlohmann::json;

// A form's time or date; an error for the answer when it is neither.
std::optional<calls::Time> formTime(const httplib::Params &fields, const char *name,
                                    std::string &error)
{
    const std::string text = field(fields, name);
    // An empty field is no bound, not an error: none comes back and the error stays as it was. A
    // caller tells the two kinds of none apart by the error.
    if (text.empty())
        return std::nullopt;
    const auto time = timeOrDate(text);
    // The first error is kept, as one string is passed through several fields.
    if (!time && error.empty())
        error = std::string(name) +
                " is a UTC time such as 2026-12-14T09:31:05Z or a date such as 2026-12-14";
    return time;
}

// JSON null stands for a missing bound, so the member is there either way.
json optionalUtc(const std::optional<calls::Time> &time)
{
    return time ? json(calls::formatUtc(*time)) : json();
}

// The members are the same for each hold: a site, a bound or a release that is not set is null,
// not left out and not an empty string.
json holdJson(const Hold &hold)
{
    const auto text = [](const std::string &value) { return value.empty() ? json() : json(value); };
    return {{"id", hold.id},
            {"number", hold.scope.number},
            {"site", hold.scope.site ? json(*hold.scope.site) : json()},
            {"from", optionalUtc(hold.scope.from)},
            {"to", optionalUtc(hold.scope.to)},
            {"reason", hold.reason},
            {"set_by", hold.setBy},
            {"set_at", hold.setAt},
            {"released_by", text(hold.releasedBy)},
            {"released_at", text(hold.releasedAt)},
            {"release_reason", text(hold.releaseReason)}};
}

} // namespace

// Builds the order from the form, refuses one with an unreadable time before the database is
// asked, and leaves the other checks to orderDeletion, whose refusal becomes a 400 with its own
// words.
void orderDeletionOnPage(const httplib::Request &request, httplib::Response &response,
                         RequestContext &context)
{
    const httplib::Params fields = formFields(request);
    std::string error;
    // Braces evaluate their members from left to right, so with both times wrong the error told is
    // that of "from".
    DeletionOrder order{field(fields, "number"), formTime(fields, "from", error),
                        formTime(fields, "to", error), field(fields, "reason")};
    if (!error.empty())
        return answerError(response, 400, error);
    try {
        // The order is carried out under the name and address of the admin who sent it. Only
        // OrderRefused is caught here; other exceptions pass on to the caller.
        const DeletionDone done = context.database.transact([&](pqxx::work &work) {
            return orderDeletion(work, context.recordings, order,
                                 {context.user.name, context.address});
        });
        answerJson(response, {{"id", done.id},
                              {"calls", done.calls},
                              {"recordings", done.recordings},
                              {"held", done.held}});
    } catch (const OrderRefused &refused) {
        answerError(response, 400, refused.what());
    }
}

void listDeletions(const httplib::Request &, httplib::Response &response, RequestContext &context)
{
    answerJson(response, {{"deletions", context.database.transact(
                                            [](pqxx::work &work) { return deletionList(work); })}});
}

// Looks up the report and writes its audit entry in one transaction, then sends the report as an
// attachment. A path's id that does not fit 64 bits and one with no deletion get the same 404.
void downloadDeletionReport(const httplib::Request &request, httplib::Response &response,
                            RequestContext &context)
{
    const auto id = idIn(request.matches[1]);
    const auto report = context.database.transact([&](pqxx::work &work) -> std::optional<json> {
        if (!id)
            return std::nullopt;
        auto found = deletionReport(work, *id);
        // Only a report that was found is audited; a request for one that does not exist leaves no
        // entry here.
        if (found)
            writeAudit(work, {context.user.name,
                              {},
                              AuditAction::DeletionReport,
                              std::nullopt,
                              auditDetail({{"deletion", std::to_string(*id)}}),
                              context.address});
        return found;
    });
    // Past this check the id has a value too, since without one there is no report; the file's
    // name relies on it. Deletion 12 is saved as apagamento-12.json.
    if (!report)
        return answerError(response, 404, "there is no such deletion");
    response.set_header("Content-Disposition",
                        "attachment; filename=\"apagamento-" + std::to_string(*id) + ".json\"");
    response.set_content(report->dump(2) + '\n', "application/json");
}

void listHolds(const httplib::Request &, httplib::Response &response, RequestContext &context)
{
    // Made an array from the start, so that with no holds the answer has [] and not null.
    json list = json::array();
    for (const Hold &hold : context.database.transact([](pqxx::work &work) { return holds(work); }))
        list.push_back(holdJson(hold));
    answerJson(response, {{"holds", list}});
}

// Works as orderDeletionOnPage does: form, then times, then the transaction, with the refusals of
// setHold answered as 400. The answer names the new hold's id.
void setHoldOnPage(const httplib::Request &request, httplib::Response &response,
                   RequestContext &context)
{
    const httplib::Params fields = formFields(request);
    std::string error;
    const std::string site = field(fields, "site");
    // An empty site field becomes no site, which holdJson later shows as null, rather than a site
    // with an empty name. As above, "from" is read before "to", so its error is the one told.
    HoldScope scope{field(fields, "number"), site.empty() ? std::nullopt : std::optional(site),
                    formTime(fields, "from", error), formTime(fields, "to", error)};
    if (!error.empty())
        return answerError(response, 400, error);
    try {
        const std::int64_t id = context.database.transact([&](pqxx::work &work) {
            return setHold(work, scope, field(fields, "reason"),
                           {context.user.name, context.address});
        });
        answerJson(response, {{"id", id}});
    } catch (const OrderRefused &refused) {
        answerError(response, 400, refused.what());
    }
}

// Releases the hold the path names, with the form's reason and the admin's name and address.
void releaseHoldOnPage(const httplib::Request &request, httplib::Response &response,
                       RequestContext &context)
{
    const auto id = idIn(request.matches[1]);
    const httplib::Params fields = formFields(request);
    try {
        // Thrown inside the try so that an id beyond 64 bits is answered by the same catch, and
        // with the same 400, as a refusal of releaseHold. It also keeps the id from being read
        // below when there is none.
        if (!id)
            throw OrderRefused("there is no such hold");
        context.database.transact([&](pqxx::work &work) {
            releaseHold(work, *id, field(fields, "reason"), {context.user.name, context.address});
        });
        answerJson(response, {{"released", *id}});
    } catch (const OrderRefused &refused) {
        answerError(response, 400, refused.what());
    }
}

} // namespace archive
