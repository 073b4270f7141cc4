#pragma once

#include "e1/decoder/decodersink.h"
#include "wav/wavwriter.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace e1decode {

// The file name of a call's recording: start time, channel and direction,
// e.g. 20261214T093105.120Z-ch07-incoming.wav.
std::string recordingName(const e1::CallRecord &call);

// Writes each call's audio to its own WAV file as it is decoded: mono with
// both directions mixed, or stereo with the network→PBX direction on the left.
class CallRecorder final : public e1::DecoderSink
{
public:
    CallRecorder(std::filesystem::path folder, bool stereo);

    void callStarted(const e1::CallRecord &call) override;
    void callAudio(const e1::CallRecord &call, std::span<const std::uint8_t> fromNetwork,
                   std::span<const std::uint8_t> fromPbx) override;
    void callEnded(const e1::CallRecord &call) override;

    // Files that could not be created or written, for the user.
    const std::vector<std::string> &failures() const { return failures_; }

private:
    std::filesystem::path freePath(const e1::CallRecord &call) const;

    std::filesystem::path folder_;
    bool stereo_;
    std::map<std::uint64_t, std::unique_ptr<wav::WavWriter>> open_;
    std::vector<std::int16_t> samples_;
    std::vector<std::string> failures_;
};

} // namespace e1decode
