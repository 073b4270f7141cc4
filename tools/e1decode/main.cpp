#include "callcsv.h"
#include "callrecorder.h"
#include "eventlines.h"
#include "fanoutsink.h"
#include "options.h"
#include "progress.h"
#include "servicesignals.h"

#include "e1/decoder/capturedecoder.h"
#include "e1/writer/capturewriter.h"
#include "e1/writer/jsonplan.h"
#include "e1logger/version.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The exit statuses, as the usage text lists them.
constexpr int kOk = 0;
constexpr int kBadFile = 1;
constexpr int kBadArguments = 2;
// Items read between looks at the progress clock.
constexpr std::size_t kItemsPerProgressCheck = 4096;
// How often a followed file is looked at again once its end is reached.
constexpr auto kFollowInterval = std::chrono::milliseconds(100);

// Decodes one file; false when it could not be read or is not a capture.
// reopen is called when SIGHUP asks for the output files anew.
bool decodeFile(const std::filesystem::path &path, const e1::DecoderOptions &options,
                e1::DecoderSink &sink, bool follow, const std::function<void()> &reopen)
{
    std::string error;
    auto capture = e1::CaptureDecoder::open(path, options, sink, error);
    if (!capture) {
        std::fprintf(stderr, "e1decode: %s\n", error.c_str());
        return false;
    }
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    // A followed file has no end to measure against.
    e1decode::Progress progress(path.filename().string(), sizeError || follow ? 0 : size);
    capture->setFollow(follow);
    capture->onProblem([](const e1::ReadProblem &problem) {
        std::fprintf(stderr, "e1decode: %s\n", problem.message.c_str());
    });
    e1::CaptureDecoder::Pass pass;
    pass.maxItems = kItemsPerProgressCheck;
    for (;;) {
        if (e1decode::takeReopenRequest())
            reopen();
        if (capture->decode(pass) == e1::CaptureDecoder::Stop::PassFull) {
            progress.update(capture->position());
            // An end asked for does not wait for a long backlog to be decoded.
            if (e1decode::stopRequested())
                break;
            continue;
        }
        if (!follow)
            break;
        if (e1decode::stopRequested()) {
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

int writeCapture(const e1decode::Options &options)
{
    try {
        e1::writeCapture(e1::planFromJsonFile(options.files[0]), options.files[1]);
        return kOk;
    } catch (const std::exception &problem) {
        std::fprintf(stderr, "e1decode: %s: %s\n", options.files[0].c_str(), problem.what());
        return kBadFile;
    }
}

int decode(const e1decode::Options &options)
{
    e1::DecoderOptions decoderOptions;
    decoderOptions.networkEndpoint = options.networkEndpoint;
    decoderOptions.audio = options.recordFolder.has_value();

    e1decode::FanoutSink sinks;
    e1decode::CallCsv calls(stdout);
    e1decode::EventLines events(stdout);
    if (options.mode == e1decode::Options::Mode::Events) {
        std::printf("%s\n", e1decode::kEventCsvHeader);
        sinks.add(events);
    } else {
        std::printf("%s\n", e1decode::kCallCsvHeader);
        sinks.add(calls);
    }
    std::unique_ptr<e1decode::CallRecorder> recorder;
    if (options.recordFolder) {
        std::error_code error;
        std::filesystem::create_directories(*options.recordFolder, error);
        if (!std::filesystem::is_directory(*options.recordFolder)) {
            std::fprintf(stderr, "e1decode: cannot make the folder %s\n",
                         options.recordFolder->c_str());
            return kBadArguments;
        }
        recorder = std::make_unique<e1decode::CallRecorder>(*options.recordFolder, options.stereo);
        sinks.add(*recorder);
    }

    if (options.follow) {
        // Lines are wanted as they come, not when a buffer fills.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        e1decode::handleServiceSignals();
    }
    const auto reopen = [&] {
        if (recorder && !recorder->reopen())
            std::fprintf(stderr, "e1decode: cannot make the folder %s\n",
                         options.recordFolder->c_str());
    };
    // Each file is a trunk of its own: a bad one does not stop the others.
    int status = kOk;
    for (const auto &file : options.files) {
        if (!decodeFile(file, decoderOptions, sinks, options.follow, reopen))
            status = kBadFile;
    }
    // Recordings that failed did not stop the decoding: they are told at the end.
    if (recorder) {
        for (const std::string &failure : recorder->failures())
            std::fprintf(stderr, "e1decode: %s\n", failure.c_str());
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    const auto parsed = e1decode::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "e1decode: %s\n%s", parsed.error.c_str(), e1decode::kUsage);
        return kBadArguments;
    }
    switch (parsed.options.mode) {
    case e1decode::Options::Mode::Help:
        std::printf("%s", e1decode::kUsage);
        return kOk;
    case e1decode::Options::Mode::Version:
        std::printf("e1decode %s\n", e1logger::kVersion);
        return kOk;
    case e1decode::Options::Mode::WriteCapture:
        return writeCapture(parsed.options);
    default:
        return decode(parsed.options);
    }
}
