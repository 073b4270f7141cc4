// SPDX-License-Identifier: Apache-2.0
#include "archive/audit.h"
#include "archive/callrows.h"
#include "archive/recordingstore.h"
#include "archive/recordingupload.h"
#include "routes/answers.h"
#include "routes/byteranges.h"
#include "routes/handlers.h"
#include "routes/pathid.h"
#include "routes/requestcontext.h"

#include <httplib.h>

#include <array>
#include <cstdio>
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
    // A call of a site the user may not see is one the archive does not
    // have, for them.
    if (!call || !call->recordingKept || !context.user.sees(call->stored.site))
        return answerError(response, 404, "the archive holds no recording of this call");
    const audiofile::Format &format = recordingFormat(call->stored);
    // A store that cannot be reached now is told apart: asked again
    // later, it may answer.
    const auto unavailable = [&response](const RecordingStoreUnavailable &error) {
        std::fprintf(stderr, "e1archive: %s\n", error.what());
        answerError(response, 503, "the recordings' store cannot be reached now; try again later");
    };
    std::shared_ptr<RecordingSource> source;
    try {
        source = context.recordings.open(call->archiveId, format);
    } catch (const RecordingUnavailable &error) {
        std::fprintf(stderr, "e1archive: %s\n", error.what());
        return answerError(response, 500, error.what());
    } catch (const RecordingStoreUnavailable &error) {
        return unavailable(error);
    }
    if (!source)
        return answerError(response, 404, "the recording's file is missing");
    const std::uint64_t size = source->size();
    const ByteRange range = byteRangeOf(request.get_header_value("Range"), size);
    if (range.answer == ByteRange::Answer::Unsatisfiable) {
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return answerError(response, 416, "the recording has no such part");
    }
    std::uint64_t first = 0;
    std::uint64_t length = size;
    if (range.answer == ByteRange::Answer::Part) {
        first = range.first;
        length = range.last - range.first + 1;
    }
    // The store is told the part asked for, which it fetches as it is read;
    // a part that cannot be given back is told before the answer begins.
    try {
        source->willRead(first, length);
        std::array<char, 1> probe{};
        source->read(first, probe.data(), size == 0 ? 0 : probe.size());
    } catch (const RecordingUnavailable &error) {
        std::fprintf(stderr, "e1archive: %s\n", error.what());
        return answerError(response, 500, error.what());
    } catch (const RecordingStoreUnavailable &error) {
        return unavailable(error);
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
                                                       std::string(format.extension) + "\"");
    response.set_header("Accept-Ranges", "bytes");
    if (range.answer == ByteRange::Answer::Part) {
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(range.first) + '-' +
                                                 std::to_string(range.last) + '/' +
                                                 std::to_string(size));
    }
    // Only the part asked for is read: of an encrypted recording, only the
    // chunks that hold it are decrypted; of an object store, only that
    // part is fetched, by ranged GETs.
    response.set_content_provider(
        length, std::string(format.mimeType),
        [source, first](std::size_t offset, std::size_t wanted, httplib::DataSink &sink) {
            std::array<char, 64 * 1024> buffer{};
            std::size_t got = 0;
            try {
                got = source->read(first + offset, buffer.data(), std::min(wanted, buffer.size()));
            } catch (const std::exception &error) {
                std::fprintf(stderr, "e1archive: %s\n", error.what());
                return false;
            }
            return got > 0 && sink.write(buffer.data(), got);
        });
}

} // namespace archive
