// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecorder.h"

#include "callstore/storewriter.h"
#include "e1/decoder/decodersink.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

namespace e1decode {

// Keeps each decoded call in a call store, with its recording (as a path
// relative to the store's folder) and the recording's hash when a recorder
// wrote one. A call already there (same site, board, channel and seizure)
// is not kept twice, so a capture decoded again adds nothing.
class StoreOutput final : public e1::DecoderSink
{
public:
    // The calls are kept under the site's name. `recorder`, if any, is
    // handed each call's end before this sink. `stored`, if any, is called
    // on the writer's thread once calls are in the store.
    StoreOutput(const std::filesystem::path &file, std::string site, const CallRecorder *recorder,
                std::function<void()> stored = {});

    void callEnded(const calls::CallRecord &call) override;
    // Where a run that follows the capture again resumes it, kept in order
    // with the calls.
    void captureResumes(const std::string &capture, const calls::CaptureResume &resume);

    // Whether the writer has made the store, or found it, waiting a few
    // seconds at most the first time.
    bool storeOpened();
    // Waits until every call is committed: false when some could not be,
    // or the store refused something meanwhile. What the store does (it
    // fails, it is written again, it refuses) is told on standard error as
    // it happens.
    bool finish();
    // Whether the store is written (false while it fails), and the writer,
    // for what else goes into the store beside the calls (the alarms).
    bool writing() const { return writing_; }
    calls::StoreWriter &writer() { return writer_; }

private:
    void problem(const std::string &text);

    std::string site_;
    std::filesystem::path folder_;
    const CallRecorder *recorder_;
    std::atomic<bool> failed_ = false;
    std::atomic<bool> writing_ = true;
    calls::StoreWriter writer_;
};

} // namespace e1decode
