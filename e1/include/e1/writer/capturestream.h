// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/writer/captureplan.h"
#include "e1/writer/timeline.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>

namespace e1 {

class CallScripter;
class ChunkStream;
class ChunkWriter;

// A capture written as time goes: calls are played onto the timeline as
// they come, and the trunk is written up to the frame asked for, so that
// the file holds complete chunks up to there while later calls are still
// to come. Written all at once, the same calls make the same bytes.
class CaptureStream final
{
public:
    // How the file takes its name.
    enum class Creation {
        // A new file, written as time goes; whatever has the name (a file,
        // a link) is never replaced nor written through.
        New,
        // Written beside the name, it takes the name's place at finish(),
        // whole; until then whatever has the name stays as it was.
        Replacing,
    };

    // Creates the file. The plan gives the start, seed, endpoints, faults,
    // truncation and length (its calls are not played); placed is what the
    // timeline holds from the start. Throws CaptureWriteError when the file
    // cannot be created, saying why (a new file's name is taken: "PATH
    // exists already").
    CaptureStream(const CapturePlan &plan, const std::filesystem::path &path, Timeline placed = {},
                  Creation creation = Creation::New);
    ~CaptureStream();
    CaptureStream(const CaptureStream &) = delete;
    CaptureStream &operator=(const CaptureStream &) = delete;

    // Plays a call that starts no earlier than what is written. Throws
    // std::invalid_argument for a call that cannot be played.
    WrittenCall play(const CallPlan &call);
    // Writes every millisecond that ends by frame, and has the file hold it.
    void writeUntil(std::int64_t frame);
    // Writes up to the plan's length, or else half a second past the end of
    // everything placed, and closes the file.
    void finish();
    // Writes up to frame and closes the file there: calls still going are
    // cut where they are.
    void finishAt(std::int64_t frame);

private:
    void writeMilliseconds(std::int64_t until);

    CapturePlan plan_;
    Timeline timeline_;
    std::unique_ptr<CallScripter> scripter_;
    std::unique_ptr<ChunkWriter> out_;
    std::unique_ptr<ChunkStream> network_;
    std::unique_ptr<ChunkStream> pbx_;
    // Which direction's chunk goes first in each millisecond.
    std::mt19937 order_;
    std::uint64_t lastChunkStart_ = 0;
    std::int64_t written_ = 0; // milliseconds
};

} // namespace e1
