// SPDX-License-Identifier: Apache-2.0
#include "transcode.h"

#include "callstore/csvrows.h"
#include "callstore/transcode.h"

#include <chrono>
#include <cstdio>

namespace e1calls {

namespace {
// Has the store's older recordings re-encoded, passing on a CSV header and then a line for each
// recording reported back. Problems and the summary follow once the run is over, and the report
// decides the exit status.
constexpr int kLeftAsTheyWere = 1;
constexpr int kCannotWrite = 3;

calls::Time now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

int transcode(calls::CallStore &store, const Options &options,
              const std::filesystem::path &recordings,
              const std::function<void(const std::string &)> &line)
{
    // Read once, so the age limit and the time handed to the run agree. The options must hold an
    // age and a format, as both are dereferenced unchecked.
    const calls::Time at = now();
    const calls::TranscodeRequest request{options.format, options.bitrate, at - *options.olderThan};
    line("id,recording,was,bytes,was_bytes");
    const calls::TranscodeReport report = calls::transcodeRecordings(
        store, recordings, request, at, [&](const calls::Transcoded &done) {
            line(std::to_string(done.callId) + ',' + calls::csvField(done.now) + ',' +
                 calls::csvField(done.was) + ',' + std::to_string(done.nowBytes) + ',' +
                 std::to_string(done.wasBytes));
        });
    for (const std::string &problem : report.problems)
        std::fprintf(stderr, "e1calls: %s\n", problem.c_str());
    std::fprintf(stderr, "e1calls: %lld recordings re-encoded in %s, %ju bytes now %ju\n",
                 static_cast<long long>(report.files), std::string(options.format->code).c_str(),
                 report.wasBytes, report.nowBytes);
    // Looked at before the problems, so a run that has both returns 3, not 1. The summary above is
    // printed either way.
    if (!report.stoppedBy.empty()) {
        std::fprintf(stderr, "e1calls: %s; the recordings after it are left as they were\n",
                     report.stoppedBy.c_str());
        return kCannotWrite;
    }
    return report.problems.empty() ? 0 : kLeftAsTheyWere;
}

} // namespace e1calls
