// SPDX-License-Identifier: Apache-2.0
#include "archiveoutput.h"

#include "callstore/callstore.h"

#include <chrono>
#include <cstdio>

namespace e1decode {

namespace {
// How long the end of a run goes on sending what is left.
constexpr auto kFinishLimit = std::chrono::seconds(10);

archivesender::SenderSettings settingsFor(const std::filesystem::path &store,
                                          const archivesender::ArchiveUrl &url,
                                          const std::string &token)
{
    archivesender::SenderSettings settings;
    settings.store = store;
    const auto folder = store.parent_path();
    settings.recordings = folder.empty() ? std::filesystem::path(".") : folder;
    settings.url = url;
    settings.token = token;
    return settings;
}

void say(const std::string &line)
{
    std::fprintf(stderr, "e1decode: %s\n", line.c_str());
}
} // namespace

ArchiveOutput::ArchiveOutput(const std::filesystem::path &store,
                             const archivesender::ArchiveUrl &url, const std::string &token)
    : store_(store),
      sender_(
          settingsFor(store, url, token),
          {[this](const archivesender::SenderStatus &status) {
               sending_ = status.state == archivesender::SenderStatus::State::Resumed;
               if (status.state == archivesender::SenderStatus::State::TokenRefused)
                   tokenRefused_ = true;
               say(status.message());
           },
           [](const archivesender::RefusedRecording &refused) { say(refused.message()); },
           [](const archivesender::UnreadableRecording &unreadable) { say(unreadable.message()); },
           [](const archivesender::RefusedCall &refused) { say(refused.message()); },
           [](const archivesender::DeletionCarriedOut &done) { say(done.message()); }})
{
}

ArchiveOutput::Finish ArchiveOutput::finish()
{
    return left(sender_.drain(kFinishLimit));
}

ArchiveOutput::Finish ArchiveOutput::sendAll()
{
    return left(sender_.sendAll());
}

ArchiveOutput::Finish ArchiveOutput::left(bool allWent) const
{
    Finish finish;
    finish.tokenRefused = tokenRefused_;
    if (allWent)
        return finish;
    try {
        const calls::CallStore store(store_, calls::CallStore::OpenMode::ReadOnly);
        const std::int64_t calls = store.unsentCount();
        const std::int64_t recordings = store.unsentRecordingCount();
        std::string what;
        if (calls > 0)
            what = calls == 1 ? "1 call" : std::to_string(calls) + " calls";
        if (calls > 0 && recordings > 0)
            what += " and ";
        if (recordings > 0)
            what += recordings == 1 ? "1 recording" : std::to_string(recordings) + " recordings";
        if (what.empty())
            return finish;
        finish.unsent = what + (calls + recordings == 1 ? " stays" : " stay") + " unsent in " +
                        store_.string() + "; the next run with this store sends them";
    } catch (const calls::StoreError &error) {
        finish.unsent = error.what();
    }
    return finish;
}

} // namespace e1decode
