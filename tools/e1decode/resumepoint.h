// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callstore.h"
#include "e1/decoder/decodersink.h"
#include "e1/types.h"

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

namespace e1decode {

// Where a run that follows the capture again should resume it, kept as the
// decoding goes: a place where a record begins, a margin before the
// seizure of the oldest call in progress (or before where the decoder
// stands, when none is), so that every call the store does not keep yet is
// decoded whole again, and little more. Saved as each call ends, after it
// (the store keeps them in order), and every ten seconds of the capture.
class ResumePoint final : public e1::DecoderSink
{
public:
    using Save = std::function<void(const calls::CaptureResume &)>;

    ResumePoint(std::filesystem::path capture, Save save);

    void callStarted(const calls::CallRecord &call) override;
    void callEnded(const calls::CallRecord &call) override;

    // After each pass of the decoder: the capture's time it got to, and
    // its position in the file there.
    void passed(e1::CaptureTime time, std::uint64_t position);
    // The file at the capture's path is another now (truncated, replaced,
    // deleted): what comes is read from its start.
    void fileChanged();

    // The most of a capture's first bytes kept to tell it from another one
    // put at its path.
    static constexpr std::size_t kFirstBytes = 64;

private:
    struct Sample
    {
        e1::CaptureTime time = 0;
        std::uint64_t position = 0;
    };

    // Where a run would resume now.
    std::uint64_t offset() const;
    e1::CaptureTime bound() const;
    void save();

    std::filesystem::path capture_;
    Save save_;
    std::array<std::optional<e1::CaptureTime>, e1::kChannels + 1> open_;
    std::deque<Sample> samples_;
    std::string firstBytes_;
    std::optional<std::uint64_t> saved_;
    e1::CaptureTime savedAt_ = 0;
};

} // namespace e1decode
