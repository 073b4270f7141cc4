// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audiofile/formats.h"
#include "callrecord/recordinglists.h"
#include "e1/decoder/decodersink.h"
#include "e1/types.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace e1decode {

class StoreLedger;

// Writes each call's audio to its own recording as it is decoded, in the
// format chosen (WAV by default), named after the call's seizure, channel
// and direction (calls::channelRecordingName): mono with both directions mixed,
// or stereo with the network→PBX direction on the left. Each file is new: a
// name that anything has (a file, a folder, a link) goes to the next copy.
// With a store, each recording is marked begun in it before its file is
// created. A recording is flushed whenever half a second of its sound
// waits (a WAV's header lags its data by no more; a FLAC frame or an Opus
// page is written by then), so a run killed at any moment leaves files that
// play all but their last half second at most.
class CallRecorder final : public e1::DecoderSink
{
public:
    // What a recording that cannot be created or written does.
    enum class OnFailure {
        // OutputError: a run over captures that are whole ends (status 3).
        EndTheRun,
        // Its file goes and its call has none, the decoder goes on, and
        // the next call is recorded again: a followed capture. Told once
        // when recordings fail, and once when they are written again.
        GoOn,
    };

    // bitrate: in kb/s for a format that has one (0, its default), as
    // audiofile::bitrateProblem() takes it. A call the lists do not record
    // is recorded until its numbers are known, at its answer (or its end,
    // unanswered): then its file goes, before any of its conversation is
    // written, and its call has none.
    CallRecorder(std::filesystem::path folder, bool stereo, const audiofile::Format &format,
                 int bitrate, OnFailure onFailure, StoreLedger *ledger,
                 calls::RecordingLists lists = {});

    void callStarted(const calls::CallRecord &call) override;
    void callAudio(const calls::CallRecord &call, std::span<const std::uint8_t> fromNetwork,
                   std::span<const std::uint8_t> fromPbx) override;
    void callEnded(const calls::CallRecord &call) override;

    // The file of the channel's latest call; empty when it has none.
    const std::filesystem::path &recordingOf(int channel) const;
    // Why the channel's latest call has no recording, when it could not be
    // written or the lists do not record it; else empty.
    const std::string &failureOf(int channel) const;

    // Makes the folder anew, for a folder moved away by a rotation: calls
    // that start from now are recorded there, while a recording in progress
    // is finished where it began. False when the folder cannot be made.
    bool reopen();

private:
    struct Open
    {
        std::unique_ptr<audiofile::Writer> writer;
        std::filesystem::path path;
        std::string failure;
        // The lists were asked about its numbers.
        bool decided = false;
    };

    // At the answer or the end: drops the recording the lists do not take.
    void decide(Open &recording, const calls::CallRecord &call);
    // Removes what was written of the recording: no call names it.
    void discard(Open &recording);

    // Writes the samples, flushing as they go; false when a write failed.
    bool write(Open &recording, std::span<const std::int16_t> samples);
    // A recording that cannot be written: ends the run, or goes.
    void fail(Open &recording, const std::string &what, std::error_code error);
    void written();

    std::filesystem::path folder_;
    bool stereo_;
    const audiofile::Format &format_;
    int bitrate_;
    OnFailure onFailure_;
    StoreLedger *ledger_;
    calls::RecordingLists lists_;
    // A channel carries one call at a time: its recording, while it is open.
    std::array<Open, e1::kChannels + 1> open_;
    std::vector<std::int16_t> samples_;
    // Recordings fail: told once, until one is written again.
    bool failing_ = false;
};

} // namespace e1decode
