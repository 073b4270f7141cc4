// SPDX-License-Identifier: Apache-2.0
#include "archive/audit.h"
#include "archive/callrows.h"
#include "archive/recordingupload.h"
#include "routes/answers.h"
#include "routes/byteranges.h"
#include "routes/handlers.h"
#include "routes/pathid.h"
#include "routes/requestcontext.h"

#include <httplib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

namespace archive {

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
    const audiofile::Format &format = recordingFormat(call->stored);
    const auto path = recordingPath(context.settings.recordings, call->archiveId, format);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return answerError(response, 404, "the recording's file is missing");
    const ByteRange range = byteRangeOf(request.get_header_value("Range"), size);
    if (range.answer == ByteRange::Answer::Unsatisfiable) {
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return answerError(response, 416, "the recording has no such part");
    }
    // Every request is audited: a play asks in parts, each a play of its
    // own user and call within a few minutes of the first; each download.
    const bool download = request.get_param_value("download") == "1";
    const AuditEntry entry{
        context.user.name, {}, download ? AuditAction::Download : AuditAction::Play,
        call->archiveId,   {}, context.address};
    context.database.transact([&](pqxx::work &work) {
        return download ? writeAudit(work, entry) : writePlay(work, entry);
    });
    if (download)
        response.set_header("Content-Disposition", "attachment; filename=\"" +
                                                       std::to_string(call->archiveId) +
                                                       path.extension().string() + "\"");
    response.set_header("Accept-Ranges", "bytes");
    std::uint64_t first = 0;
    std::uint64_t length = size;
    if (range.answer == ByteRange::Answer::Part) {
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(range.first) + '-' +
                                                 std::to_string(range.last) + '/' +
                                                 std::to_string(size));
        first = range.first;
        length = range.last - range.first + 1;
    }
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    response.set_content_provider(
        length, std::string(format.mimeType),
        [file, first](std::size_t offset, std::size_t wanted, httplib::DataSink &sink) {
            std::array<char, 64 * 1024> buffer{};
            file->seekg(static_cast<std::streamoff>(first + offset));
            file->read(buffer.data(),
                       static_cast<std::streamsize>(std::min(wanted, buffer.size())));
            const auto got = static_cast<std::size_t>(file->gcount());
            return got > 0 && sink.write(buffer.data(), got);
        });
}

} // namespace archive
