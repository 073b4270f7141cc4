// SPDX-License-Identifier: Apache-2.0
#include "archive/audit.h"
#include "routes/answers.h"
#include "routes/handlers.h"
#include "routes/requestcontext.h"

namespace archive {

namespace {
constexpr int kAuditPage = 200;
} // namespace

void listAudit(const httplib::Request &, httplib::Response &response, RequestContext &context)
{
    using nlohmann::json;
    const auto entries =
        context.database.transact([&](pqxx::work &work) { return readAudit(work, kAuditPage); });
    json list = json::array();
    for (const AuditEntry &entry : entries)
        list.push_back({{"user", entry.user},
                        {"at", entry.at},
                        {"action", auditActionName(entry.action)},
                        {"call", entry.call ? json(*entry.call) : json()},
                        {"filter", entry.filter},
                        {"address", entry.address}});
    answerJson(response, {{"audit", list}});
}

} // namespace archive
