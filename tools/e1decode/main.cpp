// SPDX-License-Identifier: Apache-2.0
#include "archiveoutput.h"
#include "callcsv.h"
#include "callrecorder.h"
#include "capturefile.h"
#include "eventlines.h"
#include "fanoutsink.h"
#include "lineoutput.h"
#include "options.h"
#include "outputerror.h"
#include "servicesignals.h"
#include "storeledger.h"
#include "storeoutput.h"
#include "trunkstatus.h"
#include "unstoredcalls.h"

#include "archivesender/livefeed.h"
#include "archivesender/tokenfile.h"
#include "e1/writer/capturewriter.h"
#include "e1/writer/jsonplan.h"
#include "e1logger/version.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// The exit statuses, as the usage text lists them.
constexpr int kOk = 0;
constexpr int kBadFile = 1;
constexpr int kBadArguments = 2;
constexpr int kOutputFailed = 3;
int writeCapture(const e1decode::Options &options)
{
    try {
        e1::writeCapture(e1::planFromJsonFile(options.files[0]), options.files[1]);
        return kOk;
    } catch (const e1::CaptureWriteError &failure) {
        std::fprintf(stderr, "e1decode: %s\n", failure.what());
        return kOutputFailed;
    } catch (const std::exception &problem) {
        std::fprintf(stderr, "e1decode: %s: %s\n", options.files[0].c_str(), problem.what());
        return kBadFile;
    }
}

// Sends what the store holds, with no capture: 0 when all went, 3 when
// some stays.
int sendWaiting(const e1decode::Options &options, const std::string &token)
{
    if (!std::filesystem::is_regular_file(*options.storeFile)) {
        std::fprintf(stderr, "e1decode: cannot use the store %s: no such file\n",
                     options.storeFile->c_str());
        return kBadFile;
    }
    e1decode::ArchiveOutput archive(*options.storeFile, *options.archive, token);
    const auto sent = archive.sendAll();
    if (!sent.unsent.empty())
        std::fprintf(stderr, "e1decode: %s\n", sent.unsent.c_str());
    return sent.tokenRefused || !sent.unsent.empty() ? kOutputFailed : kOk;
}

int decode(const e1decode::Options &options, const std::string &token)
{
    e1::DecoderOptions decoderOptions;
    decoderOptions.reader.tracerNetworkEndpoint = options.networkEndpoint;
    decoderOptions.variant = &options.variant;
    decoderOptions.audio = options.recordFolder.has_value();

    // A call's line is written when the call ends, and a followed capture's
    // events as they come; other events wait for a buffer of whole lines.
    e1decode::LineOutput out(STDOUT_FILENO, "standard output",
                             options.follow || options.mode == e1decode::Options::Mode::Calls);
    e1decode::FanoutSink sinks;
    e1decode::CallCsv calls(out);
    e1decode::EventLines events(out);
    // With a store, the calls it keeps already go no further: recorded and
    // kept once, and when following, listed once.
    const std::string site = e1decode::thisSite();
    // Before the store, whose writer wakes it, and gone after it.
    std::unique_ptr<e1decode::ArchiveOutput> archive;
    std::unique_ptr<e1decode::StoreOutput> store;
    std::unique_ptr<e1decode::StoreLedger> ledger;
    std::unique_ptr<e1decode::UnstoredCalls> unstored;
    if (options.storeFile) {
        ledger = std::make_unique<e1decode::StoreLedger>(
            *options.storeFile, site, [&store] { return store && store->storeOpened(); });
        unstored = std::make_unique<e1decode::UnstoredCalls>(*ledger);
    }
    e1decode::FanoutSink &fresh = unstored ? unstored->sinks() : sinks;
    if (options.mode == e1decode::Options::Mode::Events) {
        out.line(e1decode::kEventCsvHeader);
        sinks.add(events);
    } else {
        out.line(e1decode::kCallCsvHeader);
        (options.follow ? fresh : sinks).add(calls);
    }
    std::unique_ptr<e1decode::CallRecorder> recorder;
    if (options.recordFolder) {
        std::error_code error;
        std::filesystem::create_directories(*options.recordFolder, error);
        if (!std::filesystem::is_directory(*options.recordFolder))
            throw e1decode::OutputError("cannot make the folder " + options.recordFolder->string() +
                                        (error ? ": " + error.message() : std::string()));
        // A followed capture goes on without the recordings it cannot write.
        recorder = std::make_unique<e1decode::CallRecorder>(
            *options.recordFolder, options.stereo, *options.format, options.bitrate,
            options.follow ? e1decode::CallRecorder::OnFailure::GoOn
                           : e1decode::CallRecorder::OnFailure::EndTheRun,
            ledger.get(), options.recordingLists);
        fresh.add(*recorder);
    }
    if (options.archive)
        archive =
            std::make_unique<e1decode::ArchiveOutput>(*options.storeFile, *options.archive, token);
    // After the recorder, which closes a call's recording as the call ends.
    if (options.storeFile) {
        store = std::make_unique<e1decode::StoreOutput>(*options.storeFile, site, recorder.get(),
                                                        [&archive] {
                                                            if (archive)
                                                                archive->callStored();
                                                        });
        fresh.add(*store);
        sinks.add(*unstored);
    }

    // The trunk's state and alarms to the archive's live view, beside its
    // calls; gone after what feeds it.
    std::unique_ptr<archivesender::LiveFeed> liveFeed;
    if (options.archive)
        liveFeed = std::make_unique<archivesender::LiveFeed>(
            archivesender::LiveFeedSettings{*options.storeFile, *options.archive, token});
    // After the store, whose writer keeps its alarms, and gone before it.
    std::unique_ptr<e1decode::TrunkStatus> trunkStatus;
    if (options.statusFile || options.metricsFile || store) {
        e1decode::TrunkStatus::Outputs outputs;
        outputs.status = options.statusFile;
        outputs.metrics = options.metricsFile;
        outputs.store = store ? &store->writer() : nullptr;
        outputs.site = site;
        if (liveFeed)
            outputs.changed = [&liveFeed](const nlohmann::json &update) {
                liveFeed->update(update);
            };
        outputs.programMetrics = [&store, &archive](livestate::Exposition &metrics) {
            using Type = livestate::Exposition::Type;
            if (store)
                metrics.add("e1logger_store_writing", Type::Gauge,
                            "Whether the call store is written (1) or fails (0).",
                            {{"program", "e1decode"}}, store->writing() ? 1 : 0);
            if (archive)
                metrics.add("e1logger_archive_sending", Type::Gauge,
                            "Whether the archive takes what is sent (1) or sending stopped (0).",
                            {{"program", "e1decode"}}, archive->sending() ? 1 : 0);
        };
        trunkStatus = std::make_unique<e1decode::TrunkStatus>(
            std::move(outputs), options.files.front().filename().string(), options.follow);
        sinks.add(*trunkStatus);
    }
    if (options.follow)
        e1decode::handleServiceSignals();
    const e1decode::CaptureDecoding decoding{
        decoderOptions,
        sinks,
        options.follow,
        [&] {
            if (recorder && !recorder->reopen())
                std::fprintf(stderr, "e1decode: cannot make the folder %s\n",
                             options.recordFolder->c_str());
        },
        ledger.get(),
        store.get()};
    // Each file is a trunk of its own: a bad one does not stop the others.
    // An output that cannot be written ends the run at once, what follows
    // would be lost as well; the store still keeps what it was given.
    int status = kOk;
    try {
        for (const auto &file : options.files) {
            if (!e1decode::decodeCaptureFile(file, decoding))
                status = kBadFile;
        }
        out.flush();
    } catch (const e1decode::OutputError &failure) {
        std::fprintf(stderr, "e1decode: %s\n", failure.what());
        status = kOutputFailed;
    }
    if (trunkStatus)
        trunkStatus->finish();
    if (store && !store->finish())
        status = kOutputFailed;
    if (archive) {
        const auto finish = archive->finish();
        if (!finish.unsent.empty())
            std::fprintf(stderr, "e1decode: %s\n", finish.unsent.c_str());
        if (finish.tokenRefused)
            status = kOutputFailed;
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // A write to a reader that has gone, or to an archive that hung up,
    // fails with EPIPE and is told as any output that cannot be written,
    // rather than ending the program without a word.
    std::signal(SIGPIPE, SIG_IGN);
    const auto parsed = e1decode::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "e1decode: %s\n%s", parsed.error.c_str(), e1decode::usage().c_str());
        return kBadArguments;
    }
    switch (parsed.options.mode) {
    case e1decode::Options::Mode::Help:
        std::printf("%s", e1decode::usage().c_str());
        return kOk;
    case e1decode::Options::Mode::Version:
        std::printf("e1decode %s\n", e1logger::kVersion);
        return kOk;
    case e1decode::Options::Mode::WriteCapture:
        return writeCapture(parsed.options);
    default:
        std::string token;
        try {
            if (parsed.options.archiveTokenFile)
                token = archivesender::readTokenFile(*parsed.options.archiveTokenFile);
        } catch (const archivesender::UnsafeSecretFile &problem) {
            std::fprintf(stderr, "e1decode: %s\n", problem.what());
            return kBadArguments;
        }
        if (parsed.options.files.empty())
            return sendWaiting(parsed.options, token);
        try {
            return decode(parsed.options, token);
        } catch (const e1decode::OutputError &failure) {
            std::fprintf(stderr, "e1decode: %s\n", failure.what());
            return kOutputFailed;
        }
    }
}
