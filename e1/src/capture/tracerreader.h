// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "capture/bufferedfile.h"
#include "capture/chunk.h"
#include "e1/capture/framesource.h"
#include "e1/capture/readersettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace e1 {

// Reads an e1-tracer capture chunk by chunk: a chunk of frames is a block of
// the direction its endpoint carries (ReaderSettings), a chunk of a USB
// error a gap. Damage is skipped to the next chunk magic. A file that does
// not start with a sound chunk header is refused, in the tracer's words:
// "not an e1-tracer capture (WHY)".
class TracerReader final : public FrameSource
{
public:
    // The format's name in the table of formats and in its problems.
    static constexpr std::string_view kFormat = "e1-tracer";

    // nullptr, with the reason in error, when the file cannot be opened.
    static std::unique_ptr<TracerReader> open(const std::filesystem::path &path, std::string &error,
                                              const ReaderSettings &settings = {});
    // Reads the file from where it stands.
    TracerReader(std::unique_ptr<BufferedFile> file, const ReaderSettings &settings);

    Result next() override;
    const FrameBlock &block() const override { return block_; }
    const ReadProblem &problem() const override { return problem_; }
    void setFollow(bool follow) override { follow_ = follow; }
    void stopFollowing() override { follow_ = false; }
    std::uint64_t position() const override { return file_->position(); }
    const std::filesystem::path &path() const override { return file_->path(); }

    // The chunk behind the last block or gap, header as written.
    const Chunk &chunk() const { return chunk_; }

private:
    Result report(ReadProblem::Kind kind, std::uint64_t offset, const std::string &what);
    Result refuse(std::uint64_t offset, const std::string &why);
    Result endOfData();
    // Skips to the next chunk magic after a damaged header; false at the end of the data.
    bool resynchronise();
    bool headerIsSound(int length, std::uint8_t endpoint, std::uint64_t seconds,
                       std::uint64_t micros) const;

    std::unique_ptr<BufferedFile> file_;
    std::uint8_t networkEndpoint_;
    bool follow_ = false;
    bool sawChunk_ = false;
    bool refused_ = false;
    Chunk chunk_;
    FrameBlock block_;
    ReadProblem problem_;
};

} // namespace e1
