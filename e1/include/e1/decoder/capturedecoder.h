// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/capture/framesource.h"
#include "e1/decoder/decoderoptions.h"
#include "e1/decoder/decodersink.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e1 {

class CaptureClock;
class TrunkDecoder;

// A capture file decoded into a sink: the one read loop between a capture,
// opened through the table of formats, and the trunk decoder. It hands the
// decoder every block, gap and problem in the order the file holds them,
// each block dated by the capture's clock (a stamp that cannot be true is a
// problem, and the frames carry the time over it), and notes whether the
// file was refused. Its users drive it in passes, each ending where they
// need: at the end of what the file holds, after a number of items, at a
// block not yet due (kept for a later pass), or on request.
class CaptureDecoder final
{
public:
    // Why a pass returned.
    enum class Stop {
        End,       // all the file holds is decoded; a followed file may grow
        NotDue,    // the next block is later than the pass goes; it waits
        PassFull,  // the pass took its most items
        Cancelled, // the pass was asked to end
    };
    struct Pass
    {
        std::size_t maxItems = std::numeric_limits<std::size_t>::max();
        // How far into the capture, from its first block's time, the pass
        // decodes; a later block or gap waits for a later pass.
        std::optional<CaptureTime> upTo;
        // Looked at before each item: set from another thread to end the pass.
        const std::atomic<bool> *cancelled = nullptr;
    };

    // nullptr, with the reason in error, when the file cannot be opened.
    // Decoding begins at `from`: 0, or the position() of an earlier decoder
    // of the same file after a pass, where a record begins (bytes there
    // that begin none refuse the file as no capture).
    static std::unique_ptr<CaptureDecoder> open(const std::filesystem::path &path,
                                                const DecoderOptions &options, DecoderReports &sink,
                                                std::string &error, std::uint64_t from = 0);
    CaptureDecoder(std::unique_ptr<FrameSource> source, const DecoderOptions &options,
                   DecoderReports &sink);
    ~CaptureDecoder();
    CaptureDecoder(const CaptureDecoder &) = delete;
    CaptureDecoder &operator=(const CaptureDecoder &) = delete;

    // Called with each problem just before the decoder reports it.
    void onProblem(std::function<void(const ReadProblem &)> report)
    {
        onProblem_ = std::move(report);
    }
    void setFollow(bool follow) { source_->setFollow(follow); }
    // A record left incomplete by the writer is now reported as truncated.
    void stopFollowing() { source_->stopFollowing(); }

    // Reads the next item and keeps it, undecoded, for the next pass: the
    // first item tells whether the file is a capture, and when it begins.
    void readAhead();
    Stop decode(const Pass &pass);
    // A pass without limits: all the file holds.
    Stop decode();
    // The end of the capture: the calls still open end (callEnded without an end).
    void finish();

    // The problem that ended reading (not a capture, a read error), if any.
    const std::optional<ReadProblem> &failure() const { return failure_; }
    // The times of the first and the latest block or gap read, as the
    // capture's clock dated them.
    std::optional<CaptureTime> firstTime() const { return firstTime_; }
    CaptureTime latestTime() const { return latestTime_; }
    // Blocks, gaps and problems read so far.
    std::uint64_t itemsRead() const { return itemsRead_; }
    // Bytes of the file consumed so far.
    std::uint64_t position() const { return source_->position(); }

private:
    // A block read ahead of its time, its frames copied out of the source's
    // buffer, or a problem read ahead.
    struct HeldItem
    {
        FrameSource::Result result;
        FrameBlock block;
        std::vector<std::uint8_t> frames;
        ReadProblem problem;
    };

    // The next item; a block is then in block_, dated.
    FrameSource::Result read();
    void hold(FrameSource::Result result);
    bool due(const FrameBlock &block, const Pass &pass) const;
    // A block of frames or a gap, as the result says.
    void handBlock(FrameSource::Result result, const FrameBlock &block);
    void handProblem(const ReadProblem &problem);
    void reportUntrueTime(std::uint64_t offset);

    std::unique_ptr<FrameSource> source_;
    std::unique_ptr<TrunkDecoder> decoder_;
    std::unique_ptr<CaptureClock> clock_;
    FrameBlock block_;
    std::function<void(const ReadProblem &)> onProblem_;
    std::optional<HeldItem> held_;
    std::optional<ReadProblem> failure_;
    std::optional<CaptureTime> firstTime_;
    CaptureTime latestTime_ = 0;
    std::uint64_t itemsRead_ = 0;
};

} // namespace e1
