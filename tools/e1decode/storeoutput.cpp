// SPDX-License-Identifier: Apache-2.0
#include "storeoutput.h"

#include <chrono>
#include <cstdio>

namespace e1decode {

namespace {
// How long the end of the run waits for a store that cannot be written.
constexpr auto kFinishLimit = std::chrono::seconds(10);
// How long the decoder waits for the writer to open the store.
constexpr auto kOpeningLimit = std::chrono::seconds(5);

std::filesystem::path folderOf(const std::filesystem::path &file)
{
    const auto folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

calls::WriterSettings settingsFor(const std::filesystem::path &file)
{
    calls::WriterSettings settings;
    settings.file = file;
    settings.recordings = folderOf(file);
    // finish() has waited already.
    settings.exitLimit = std::chrono::seconds(1);
    return settings;
}

// Tells on standard error how far the build of an older store's traffic
// figures has come as the writer opens it; a store made new has none.
void buildProgress(std::int64_t done, std::int64_t total)
{
    if (total > 0)
        std::fprintf(
            stderr, "e1decode: building the store's traffic figures from its calls: %lld of %lld\n",
            static_cast<long long>(done), static_cast<long long>(total));
}
} // namespace

StoreOutput::StoreOutput(const std::filesystem::path &file, std::string site,
                         const CallRecorder *recorder, std::function<void()> stored)
    : site_(std::move(site)), folder_(std::filesystem::absolute(folderOf(file))),
      recorder_(recorder),
      writer_(settingsFor(file), {[stored = std::move(stored)](const calls::StoredCall &, bool) {
                                      if (stored)
                                          stored();
                                  },
                                  [this](const calls::StoreHealth &health) {
                                      writing_ = health.state != calls::StoreHealth::State::Failing;
                                      // As it happens: a followed capture's
                                      // journal tells an outage when it
                                      // begins, and when it ends.
                                      std::fprintf(stderr, "e1decode: %s\n",
                                                   health.message().c_str());
                                  },
                                  [this](const std::string &refused) { problem(refused); },
                                  calls::inTenths(buildProgress)})
{
}

void StoreOutput::callEnded(const calls::CallRecord &call)
{
    calls::CallRecord kept = call;
    const std::filesystem::path recording =
        recorder_ ? recorder_->recordingOf(call.channel) : std::filesystem::path();
    if (!recording.empty())
        kept.recording =
            std::filesystem::absolute(recording).lexically_relative(folder_).generic_string();
    try {
        writer_.add(site_, kept, recorder_ ? recorder_->failureOf(call.channel) : std::string());
    } catch (const std::invalid_argument &refusal) {
        problem(refusal.what());
        return;
    }
    if (!kept.recording.empty())
        writer_.recordingClosed(kept.recording);
}

void StoreOutput::captureResumes(const std::string &capture, const calls::CaptureResume &resume)
{
    writer_.captureResumes(capture, resume);
}

bool StoreOutput::storeOpened()
{
    return writer_.triedOpening(kOpeningLimit);
}

bool StoreOutput::finish()
{
    if (!writer_.flush(kFinishLimit))
        problem("some calls could not be written to the store");
    return !failed_;
}

void StoreOutput::problem(const std::string &text)
{
    std::fprintf(stderr, "e1decode: %s\n", text.c_str());
    failed_ = true;
}

} // namespace e1decode
