// SPDX-License-Identifier: Apache-2.0
#include "archive/audit.h"
#include "archive/callrows.h"
#include "archive/recordingupload.h"
#include "routes/answers.h"
#include "routes/handlers.h"
#include "routes/pathid.h"
#include "routes/requestcontext.h"

#include <httplib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

namespace archive {

namespace {

// A play is its first request; the player's later Range requests, for the
// rest of the file or a seek, are the same play.
bool startsPlaying(const httplib::Request &request)
{
    return request.ranges.empty() ||
           (request.ranges.size() == 1 && request.ranges.front().first <= 0);
}

} // namespace

void serveRecording(const httplib::Request &request, httplib::Response &response,
                    RequestContext &context)
{
    const auto archiveId = idIn(request.matches[1]);
    const auto call = archiveId ? context.database.transact([&](pqxx::work &work) {
        return callWithArchiveId(work, *archiveId);
    })
                                : std::nullopt;
    if (!call || !call->recordingKept)
        return answerError(response, 404, "the archive holds no recording of this call");
    const auto path = recordingPath(context.settings.recordings, call->archiveId);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return answerError(response, 404, "the recording's file is missing");
    const bool download = request.get_param_value("download") == "1";
    if (download || startsPlaying(request))
        context.database.transact([&](pqxx::work &work) {
            writeAudit(work, {context.user.name,
                              {},
                              download ? AuditAction::Download : AuditAction::Play,
                              call->archiveId,
                              {}});
        });
    if (download)
        response.set_header("Content-Disposition", "attachment; filename=\"" +
                                                       std::to_string(call->archiveId) +
                                                       path.extension().string() + "\"");
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    response.set_content_provider(
        size, std::string(recordingFormat(call->stored).mimeType),
        [file](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
            std::array<char, 64 * 1024> buffer{};
            file->seekg(static_cast<std::streamoff>(offset));
            const auto wanted = std::min(length, buffer.size());
            file->read(buffer.data(), static_cast<std::streamsize>(wanted));
            const auto got = static_cast<std::size_t>(file->gcount());
            return got > 0 && sink.write(buffer.data(), got);
        });
}

} // namespace archive
