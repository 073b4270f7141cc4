// SPDX-License-Identifier: Apache-2.0
#include "archive/audit.h"
#include "archive/callrows.h"
#include "archive/deletions.h"
#include "archive/recordingupload.h"
#include "calljson/calljson.h"
#include "callstore/columns.h"
#include "numbertext.h"
#include "plaintext.h"
#include "routes/answers.h"
#include "routes/handlers.h"
#include "routes/pathid.h"
#include "routes/requestcontext.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace archive {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

namespace {

// What is wrong with a call's texts, as the batch's refusal names it;
// empty when nothing is. Numbers are of the signs a register carries, and
// every text is plain text, which PostgreSQL keeps as it came.
std::string textProblem(const calls::StoredCall &call, std::size_t index)
{
    const std::string where = "calls[" + std::to_string(index) + "].";
    for (const calls::Column &column : calls::kColumns) {
        if (column.kind != calls::ColumnKind::Text || !calls::isCallColumn(column) ||
            (column.json != calls::InJson::Required && column.json != calls::InJson::Optional))
            continue;
        const calls::ColumnValue value = column.get(call);
        const auto *text = std::get_if<std::string>(&value);
        if (!text)
            continue;
        const std::string_view name = column.name;
        if ((name == "ani" || name == "dnis") && !isNumberText(*text))
            return where + column.name + ": must be digits, or the R2 signs B to F";
        if (!isPlainText(*text))
            return where + column.name + ": must be UTF-8 text without control characters";
    }
    return {};
}

} // namespace

void takeCalls(const Request &request, Response &response, RequestContext &context)
{
    if (request.body.size() > kLargestCallsBody)
        return answerError(response, 413, "too many calls in one request");
    std::vector<calls::StoredCall> sent;
    try {
        sent = calls::readSentCalls(request.body);
    } catch (const calls::CallJsonError &error) {
        return answerError(response, 400, error.what());
    }
    for (std::size_t i = 0; i < sent.size(); ++i)
        if (const std::string problem = textProblem(sent[i], i); !problem.empty())
            return answerError(response, 400, problem);
    // A call of a deletion, or older than its site keeps calls, is taken
    // and not kept: the site has deleted it or will.
    const calls::Time now = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    context.database.transact([&](pqxx::work &work) {
        storeCalls(work, context.site, wantedCalls(work, context.site, sent, now));
    });
    json taken = json::array();
    for (const calls::StoredCall &call : sent)
        taken.push_back(call.id);
    answerJson(response, {{"taken", taken}});
}

void takeRecording(const Request &request, Response &response, RequestContext &context)
{
    // The body comes after the request's head: what is not read of it
    // would be taken for the connection's next request. A site's
    // refusals read it to its end; where it is left, the connection
    // ends with the answer.
    const httplib::ContentReader &content = *context.content;
    const auto unread = [&response] { response.set_header("Connection", "close"); };
    const auto refuse = [&](int status, const std::string &message) {
        content([](const char *, std::size_t) { return true; });
        answerError(response, status, message);
    };
    const auto id = idIn(request.matches[1]);
    const auto call = id ? context.database.transact([&](pqxx::work &work) {
        return callOfSite(work, context.site, *id);
    })
                         : std::nullopt;
    if (!call)
        return refuse(404, "the archive has no call of this site with this id");
    if (call->stored.recordingSha256.empty())
        return refuse(422, "the call has no recording hash to check against");
    // A recording retention removed, here or at the site, is not taken
    // again: not even re-encoded at the site (e1calls --transcode), which
    // sends its call again.
    if (call->stored.recordingRemoved)
        return refuse(422, "the call's recording was removed by retention; the archive takes it "
                           "no more");
    const audiofile::Format *format = audiofile::formatOfFile(call->stored.call.recording);
    if (!format)
        return refuse(422, "the call's recording " + call->stored.call.recording +
                               " is in no format the archive knows (" + audiofile::formatCodes() +
                               ")");
    RecordingUpload upload(context.recordings, call->archiveId, *format);
    if (!content([&](const char *data, std::size_t size) { return upload.write(data, size); }) &&
        upload.error() == 0) {
        unread();
        return answerError(response, 400, "the recording's upload ended before its end");
    }
    switch (upload.keepIfHashIs(call->stored.recordingSha256)) {
    case RecordingUpload::Outcome::HashDiffers:
        return answerError(response, 422,
                           "the recording's SHA-256 is " + upload.sha256() + ", the call's is " +
                               call->stored.recordingSha256);
    case RecordingUpload::Outcome::WriteFailed: {
        unread();
        std::fprintf(stderr, "e1archive: cannot store the recording of call %lld: %s\n",
                     static_cast<long long>(call->archiveId), upload.failure().c_str());
        return answerError(response, 500,
                           std::string("the archive cannot store the recording: ") +
                               std::strerror(upload.error()));
    }
    // The site sends it again later, as after any 5xx.
    case RecordingUpload::Outcome::StoreUnavailable:
        std::fprintf(stderr, "e1archive: cannot store the recording of call %lld now: %s\n",
                     static_cast<long long>(call->archiveId), upload.failure().c_str());
        return answerError(response, 503,
                           "the archive's recordings' store cannot take the recording now; "
                           "send it again later");
    case RecordingUpload::Outcome::Kept:
        break;
    }
    // The site may have sent the call again meanwhile, with another hash.
    // A recording re-encoded at its site is audited as it is first kept,
    // with the hash of the recording it replaced.
    if (!context.database.transact([&](pqxx::work &work) {
            if (!markRecordingKept(work, call->archiveId, call->stored.recordingSha256))
                return false;
            if (!call->recordingKept && !call->stored.recordingReplacedSha256.empty())
                writeAudit(work, {context.site,
                                  {},
                                  AuditAction::RecordingReplaced,
                                  call->archiveId,
                                  auditDetail({{"replaced", call->stored.recordingReplacedSha256},
                                               {"sha256", call->stored.recordingSha256}}),
                                  context.address});
            return true;
        }))
        return answerError(response, 409,
                           "the call's recording hash changed while its recording came; "
                           "send the recording again");
    answerJson(response, {{"archive_id", call->archiveId}, {"sha256", upload.sha256()}});
}

} // namespace archive
