// SPDX-License-Identifier: Apache-2.0
#include "archive/audit.h"
#include "archive/searchrequest.h"
#include "callstore/csvrows.h"
#include "routes/answers.h"
#include "routes/handlers.h"
#include "routes/requestcontext.h"

#include <httplib.h>

namespace archive {

namespace {

// Answers the audit's two routes from one query parser: a page as JSON, and all that a filter
// finds as CSV. Both turn the parameters into a query or a 400 before they touch the database. The
// JSON route reads one page and hands out its last entry's id as the cursor to the next. The CSV
// route writes its own audit entry, then follows the same cursor itself, one transaction a page.
// The constant here is both the largest limit a client may ask for and the export's page size.
constexpr int kLargestAuditPage = 1000;

std::string actionNames()
{
    std::string names;
    for (const AuditAction action : kAuditActions)
        names += (names.empty() ? "" : ", ") + std::string(auditActionName(action));
    return names;
}

// On failure the query is a default one, not the part read so far, so callers must look at the
// error first: an empty error is the only sign that the query may be used.
struct ParsedAuditQuery
{
    AuditQuery query;
    // Else the first value that makes no sense, for the answer.
    std::string error;
};

// user (a name, whole), action (play, download, export), from, to (UTC
// times or dates, `to` excluded), limit (1 to 1000), before (an entry's id).
// Empty values are left out.
ParsedAuditQuery parseAuditQuery(const std::multimap<std::string, std::string> &params)
{
    AuditQuery query;
    const auto failure = [](std::string message) {
        return ParsedAuditQuery{AuditQuery(), std::move(message)};
    };
    // The map is sorted by name, so of several bad values the answer names the first by alphabet,
    // not the first sent. A name given twice keeps its later value, and names not listed here are
    // passed over.
    for (const auto &[name, value] : params) {
        if (value.empty())
            continue;
        if (name == "user") {
            query.user = value;
        } else if (name == "action") {
            query.action = auditActionNamed(value);
            if (!query.action)
                return failure("action is an action of the audit's: " + actionNames());
        } else if (name == "from" || name == "to") {
            const auto time = timeOrDate(value);
            if (!time)
                return failure(name + " is a UTC time such as 2026-12-14T09:31:05Z or a date "
                                      "such as 2026-12-14");
            (name == "from" ? query.from : query.to) = time;
        } else if (name == "limit") {
            const auto limit = wholeNumber(value);
            // Checked before the cast to int, so that 5000000000 is refused and not cut down to
            // some other number.
            if (!limit || *limit < 1 || *limit > kLargestAuditPage)
                return failure("limit is a number of entries from 1 to " +
                               std::to_string(kLargestAuditPage));
            query.limit = static_cast<int>(*limit);
        } else if (name == "before") {
            query.before = wholeNumber(value);
            if (!query.before)
                return failure("before is an entry's id");
        }
    }
    return {query, {}};
}

} // namespace

void listAudit(const httplib::Request &request, httplib::Response &response,
               RequestContext &context)
{
    using nlohmann::json;
    const ParsedAuditQuery parsed = parseAuditQuery(request.params);
    if (!parsed.error.empty())
        return answerError(response, 400, parsed.error);
    const auto entries =
        context.database.transact([&](pqxx::work &work) { return readAudit(work, parsed.query); });
    json list = json::array();
    for (const AuditEntry &entry : entries)
        list.push_back({{"id", entry.id},
                        {"user", entry.user},
                        {"at", entry.at},
                        {"action", auditActionName(entry.action)},
                        {"call", entry.call ? json(*entry.call) : json()},
                        {"filter", entry.filter},
                        {"address", entry.address}});
    // A full page is taken to mean that more may follow, so a list that ends exactly at the limit
    // hands out one cursor to an empty page. A limit given is at least 1, so a page that reaches
    // it has a last entry.
    const bool more = static_cast<int>(entries.size()) == parsed.query.limit;
    answerJson(response,
               {{"audit", list}, {"next_before", more ? json(entries.back().id) : json()}});
}

} // namespace archive

namespace archive {

// Every entry the filter takes, newest first, as CSV: the export is
// audited before it is made.
void exportAudit(const httplib::Request &request, httplib::Response &response,
                 RequestContext &context)
{
    ParsedAuditQuery parsed = parseAuditQuery(request.params);
    if (!parsed.error.empty())
        return answerError(response, 400, parsed.error);
    // An export pages by itself: a limit or before in the request is still checked, and a bad one
    // gives 400, but its value is replaced here.
    parsed.query.limit = kLargestAuditPage;
    parsed.query.before.reset();
    std::string text = "id,user,at,action,call,filter,address\r\n";
    context.database.transact([&](pqxx::work &work) {
        writeAudit(work,
                   {context.user.name,
                    {},
                    AuditAction::AuditExport,
                    std::nullopt,
                    request.params.empty() ? std::string()
                                           : httplib::detail::params_to_query_str(request.params),
                    context.address});
    });
    // With 2500 entries the pages hold 1000, 1000 and 500, and the short one ends the loop; with
    // 2000 a third, empty page does. The last entry's id is read only after a full page.
    for (;;) {
        const auto entries = context.database.transact(
            [&](pqxx::work &work) { return readAudit(work, parsed.query); });
        for (const AuditEntry &entry : entries)
            text += std::to_string(entry.id) + ',' + calls::csvField(entry.user) + ',' + entry.at +
                    ',' + auditActionName(entry.action) + ',' +
                    (entry.call ? std::to_string(*entry.call) : std::string()) + ',' +
                    calls::csvField(entry.filter) + ',' + calls::csvField(entry.address) + "\r\n";
        if (static_cast<int>(entries.size()) < parsed.query.limit)
            break;
        parsed.query.before = entries.back().id;
    }
    // Set only once every page is read: a read that throws leaves no half of a file in the
    // response.
    response.set_header("Content-Disposition", "attachment; filename=\"auditoria.csv\"");
    response.set_content(text, "text/csv; charset=utf-8");
}

} // namespace archive
