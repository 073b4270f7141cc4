// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audiofile/writer.h"
#include "e1/decoder/decodersink.h"
#include "e1/types.h"

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

namespace e1decode {

// Writes each call's audio to its own recording as it is decoded, in the
// default format (WAV), named after the call's seizure, channel and
// direction (calls::channelRecordingName): mono with both directions mixed,
// or stereo with the network→PBX direction on the left. Each file is new: a
// name that anything has (a file, a folder, a link) goes to the next copy.
// A recording is flushed after each half second of sound at most (a WAV's
// header lags its data by no more), so a run killed at any moment leaves
// playable files. Throws OutputError when a file cannot be created or
// written.
class CallRecorder final : public e1::DecoderSink
{
public:
    CallRecorder(std::filesystem::path folder, bool stereo);

    void callStarted(const calls::CallRecord &call) override;
    void callAudio(const calls::CallRecord &call, std::span<const std::uint8_t> fromNetwork,
                   std::span<const std::uint8_t> fromPbx) override;
    void callEnded(const calls::CallRecord &call) override;

    // The file of the channel's latest call, once created; empty before the
    // channel's first call.
    const std::filesystem::path &recordingOf(int channel) const;

    // Makes the folder anew, for a folder moved away by a rotation: calls
    // that start from now are recorded there, while a recording in progress
    // is finished where it began. False when the folder cannot be made.
    bool reopen();

private:
    struct Open
    {
        std::unique_ptr<audiofile::Writer> writer;
        std::filesystem::path path;
    };

    // Writes the samples, flushing as they go.
    void write(Open &recording, std::span<const std::int16_t> samples);
    [[noreturn]] void fail(const Open &recording);

    std::filesystem::path folder_;
    bool stereo_;
    // A channel carries one call at a time: its recording, while it is open.
    std::array<Open, e1::kChannels + 1> open_;
    std::vector<std::int16_t> samples_;
};

} // namespace e1decode
