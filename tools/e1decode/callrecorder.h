#pragma once

#include "e1/decoder/decodersink.h"
#include "e1/types.h"
#include "wav/wavwriter.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace e1decode {

// Writes each call's audio to its own WAV file as it is decoded, named after
// the call's seizure, channel and direction (calls::channelRecordingName):
// mono with both directions mixed, or stereo with the network→PBX direction
// on the left.
class CallRecorder final : public e1::DecoderSink
{
public:
    CallRecorder(std::filesystem::path folder, bool stereo);

    void callStarted(const calls::CallRecord &call) override;
    void callAudio(const calls::CallRecord &call, std::span<const std::uint8_t> fromNetwork,
                   std::span<const std::uint8_t> fromPbx) override;
    void callEnded(const calls::CallRecord &call) override;

    // Makes the folder anew, for a folder moved away by a rotation: calls
    // that start from now are recorded there, while a recording in progress
    // is finished where it began. False when the folder cannot be made.
    bool reopen();

    // Files that could not be created or written, for the user.
    const std::vector<std::string> &failures() const { return failures_; }

private:
    void fail(const std::string &what, const calls::CallRecord &call);

    std::filesystem::path folder_;
    bool stereo_;
    // A channel carries one call at a time: its recording, while it is open.
    std::array<std::unique_ptr<wav::WavWriter>, e1::kChannels + 1> open_;
    std::vector<std::int16_t> samples_;
    std::vector<std::string> failures_;
};

} // namespace e1decode
