// SPDX-License-Identifier: Apache-2.0
#include "archive/audit.h"
#include "archive/callrows.h"
#include "archive/searchrequest.h"
#include "calljson/calljson.h"
#include "callstore/csvrows.h"
#include "e1/signalling/r2variants.h"
#include "routes/answers.h"
#include "routes/handlers.h"
#include "routes/requestcontext.h"

#include <httplib.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace archive {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

constexpr int kCsvPage = 1000;

// What the call's B signal means in its variant, valued as the window's
// logger status that reports it (1–7); null for a call without one, or a
// signal without a meaning there.
json bMeaningJson(const calls::CallRecord &call)
{
    const e1::GroupB meaning =
        call.bSignal ? e1::meaningB(call.variant, *call.bSignal) : e1::GroupB::Unused;
    return meaning == e1::GroupB::Unused ? json() : json(static_cast<int>(meaning));
}

// A call as the site sent it, with the archive's `archive_id`, whether it
// holds the recording (`recording_kept`) and what its B signal means
// (`b_meaning`).
json archivedCallJson(const ArchivedCall &archived)
{
    json call = calls::callJson(archived.stored);
    call["archive_id"] = archived.archiveId;
    call["recording_kept"] = archived.recordingKept;
    call["b_meaning"] = bMeaningJson(archived.stored.call);
    return call;
}

} // namespace

void listCalls(const Request &request, Response &response, RequestContext &context)
{
    ParsedSearch parsed = parseSearch(request.params);
    if (!parsed.error.empty())
        return answerError(response, 400, parsed.error);
    parsed.search.sites = context.user.sites;
    const std::string query =
        parsed.filter + (parsed.filter.empty() || parsed.page.empty() ? "" : "&") + parsed.page;
    // The audit's entry last: the chain's lock is held from it to the end
    // of the transaction.
    const auto found = context.database.transact([&](pqxx::work &work) {
        auto calls = searchCalls(work, parsed.search);
        writeAudit(
            work,
            {context.user.name, {}, AuditAction::Search, std::nullopt, query, context.address});
        return calls;
    });
    json list = json::array();
    for (const ArchivedCall &call : found)
        list.push_back(archivedCallJson(call));
    const bool more = static_cast<int>(found.size()) == parsed.search.limit;
    answerJson(response,
               {{"calls", list}, {"next_before", more ? json(found.back().archiveId) : json()}});
}

void exportCalls(const Request &request, Response &response, RequestContext &context)
{
    ParsedSearch parsed = parseSearch(request.params);
    if (!parsed.error.empty())
        return answerError(response, 400, parsed.error);
    parsed.search.sites = context.user.sites;
    context.database.transact([&](pqxx::work &work) {
        writeAudit(work, {context.user.name,
                          {},
                          AuditAction::Export,
                          std::nullopt,
                          parsed.filter,
                          context.address});
    });
    response.set_header("Content-Disposition", "attachment; filename=\"chamadas.csv\"");
    auto search = std::make_shared<CallSearch>(parsed.search);
    search->limit = kCsvPage;
    search->before.reset();
    auto header = std::make_shared<bool>(true);
    response.set_chunked_content_provider(
        "text/csv; charset=utf-8",
        [&database = context.database, search, header](std::size_t, httplib::DataSink &sink) {
            std::string text;
            if (*header)
                text = std::string(calls::kCallsCsvHeader) + "\r\n";
            *header = false;
            // The answer has begun: a failure can only cut it short.
            std::vector<ArchivedCall> page;
            try {
                page =
                    database.transact([&](pqxx::work &work) { return searchCalls(work, *search); });
            } catch (const std::exception &error) {
                std::fprintf(stderr, "e1archive: CSV export cut short: %s\n", error.what());
                return false;
            }
            for (const ArchivedCall &call : page)
                text += calls::callCsvLine(call.stored) + "\r\n";
            if (!text.empty() && !sink.write(text.data(), text.size()))
                return false;
            if (static_cast<int>(page.size()) < search->limit)
                sink.done();
            else
                search->before = page.back().archiveId;
            return true;
        });
}

} // namespace archive
