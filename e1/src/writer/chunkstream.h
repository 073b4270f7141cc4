// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "capture/chunkwriter.h"
#include "e1/writer/captureplan.h"
#include "e1/writer/timeline.h"
#include "writer/framecomposer.h"

#include <cstdint>
#include <random>
#include <vector>

namespace e1 {

// One direction's stream of chunks: frames are made every millisecond and
// sent as the tracer's USB would deliver them, late now and then, with the
// planned slips, USB errors, gaps and damage. Throws CaptureWriteError when
// the file cannot be written.
class ChunkStream final
{
public:
    ChunkStream(Timeline &timeline, const CapturePlan &plan, Side side, ChunkWriter &out,
                std::uint32_t seed);

    // The frames of millisecond ms.
    void millisecond(std::int64_t ms);

private:
    bool during(FaultPlan::Kind kind, std::int64_t frame) const;
    bool startsAt(FaultPlan::Kind kind, std::int64_t ms) const;
    bool dropped(std::int64_t frame) const;
    void dropPending(std::int64_t next);
    // The host stamps a chunk when it arrives, a little after its last frame.
    CaptureTime arrival(CaptureTime lastFrameEnd);
    // What a planned wrong time adds to the stamp of a chunk that starts with frame.
    CaptureTime stampShift(std::int64_t frame) const;
    void send(std::size_t frames, CaptureTime lastFrameEnd);

    FrameComposer composer_;
    const CapturePlan &plan_;
    ChunkWriter &out_;
    std::mt19937 random_;
    std::uint8_t endpoint_;
    std::vector<FaultPlan> faults_;
    std::vector<std::uint8_t> pending_;
    std::int64_t pendingFirst_ = 0;
    CaptureTime lastStamp_ = 0;
};

} // namespace e1
