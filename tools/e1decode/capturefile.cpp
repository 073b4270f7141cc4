// SPDX-License-Identifier: Apache-2.0
#include "capturefile.h"

#include "fanoutsink.h"
#include "progress.h"
#include "resumepoint.h"
#include "servicesignals.h"
#include "storeledger.h"
#include "storeoutput.h"

#include "e1/decoder/capturedecoder.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>

namespace e1decode {

namespace {

// Items read between looks at the progress clock.
constexpr std::size_t kItemsPerProgressCheck = 4096;
// How often a followed file is looked at again once its end is reached.
constexpr auto kFollowInterval = std::chrono::milliseconds(100);

// The capture's name in the store: its path, absolute.
std::string captureName(const std::filesystem::path &path)
{
    return std::filesystem::absolute(path).lexically_normal().string();
}

// Where the last run that followed the capture had got to, when the file
// at its path is still the one it followed; else its start.
std::uint64_t resumeOffset(const std::filesystem::path &path, const calls::CaptureResume &resume)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::string first(resume.firstBytes.size(), '\0');
    std::ifstream(path, std::ios::binary)
        .read(first.data(), static_cast<std::streamsize>(first.size()));
    if (error || resume.firstBytes.empty() || size < resume.offset || first != resume.firstBytes) {
        std::fprintf(stderr,
                     "e1decode: %s is not the capture the store last followed there; it is "
                     "decoded from its start\n",
                     path.c_str());
        return 0;
    }
    return resume.offset;
}

std::unique_ptr<e1::CaptureDecoder> openAt(const std::filesystem::path &path,
                                           const CaptureDecoding &decoding,
                                           e1::DecoderReports &sink, std::uint64_t from)
{
    std::string error;
    auto capture = e1::CaptureDecoder::open(path, decoding.options, sink, error, from);
    if (!capture) {
        std::fprintf(stderr, "e1decode: %s\n", error.c_str());
        return nullptr;
    }
    capture->setFollow(decoding.follow);
    if (from == 0)
        return capture;
    // Its first record tells whether a record begins there.
    capture->readAhead();
    if (!capture->failure()) {
        std::fprintf(stderr,
                     "e1decode: %s: resumed at offset %llu, before the calls the last run had "
                     "in progress\n",
                     path.c_str(), static_cast<unsigned long long>(from));
        return capture;
    }
    std::fprintf(stderr,
                 "e1decode: %s: cannot resume at offset %llu (%s); it is decoded from its "
                 "start\n",
                 path.c_str(), static_cast<unsigned long long>(from),
                 capture->failure()->message.c_str());
    return openAt(path, decoding, sink, 0);
}

} // namespace

bool decodeCaptureFile(const std::filesystem::path &path, const CaptureDecoding &decoding)
{
    const std::string name = captureName(path);
    const auto resume = decoding.ledger ? decoding.ledger->begin(name) : std::nullopt;
    FanoutSink sinks;
    sinks.add(decoding.sink);
    // Kept after the calls it follows, so that the store has them first.
    std::optional<ResumePoint> resumePoint;
    if (decoding.follow && decoding.store) {
        resumePoint.emplace(path, [&](const calls::CaptureResume &at) {
            decoding.store->captureResumes(name, at);
        });
        sinks.add(*resumePoint);
    }
    auto capture =
        openAt(path, decoding, sinks, decoding.follow && resume ? resumeOffset(path, *resume) : 0);
    if (!capture)
        return false;
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    // A followed file has no end to measure against.
    Progress progress(path.filename().string(), sizeError || decoding.follow ? 0 : size);
    capture->onProblem([&](const e1::ReadProblem &problem) {
        std::fprintf(stderr, "e1decode: %s\n", problem.message.c_str());
        if (resumePoint && problem.kind == e1::ReadProblem::Kind::FileChanged)
            resumePoint->fileChanged();
    });
    e1::CaptureDecoder::Pass pass;
    pass.maxItems = kItemsPerProgressCheck;
    bool follow = decoding.follow;
    for (;;) {
        if (takeReopenRequest())
            decoding.reopen();
        const auto stop = capture->decode(pass);
        if (resumePoint && capture->firstTime())
            resumePoint->passed(capture->latestTime(), capture->position());
        if (stop == e1::CaptureDecoder::Stop::PassFull) {
            progress.update(capture->position());
            // An end asked for does not wait for a long backlog to be decoded.
            if (stopRequested())
                break;
            continue;
        }
        // A file that is no capture, or cannot be read, is not waited for.
        if (!follow || capture->failure())
            break;
        if (stopRequested()) {
            // What is left of a record cut short is reported now.
            follow = false;
            capture->stopFollowing();
        } else {
            std::this_thread::sleep_for(kFollowInterval);
        }
    }
    capture->finish();
    return !capture->failure();
}

} // namespace e1decode
