// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "capture/bufferedfile.h"
#include "capture/filestatus.h"
#include "e1/capture/framesource.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace e1 {

// A capture read through its path, followed as tail -F follows a file:
// whenever a followed file has given all it holds, its path is looked at.
// A file cut below what has been read, or another file at the path, is
// reported and the file at the path read from its start; a deleted one is
// reported once, and read from its start when it appears again. Nothing is
// looked at while the file still gives data, nor when it is not followed.
class FollowedPath final : public FrameSource
{
public:
    // Makes the reader of a file, reading it from its start.
    using Reader = std::function<std::unique_ptr<FrameSource>(std::unique_ptr<BufferedFile> file)>;

    FollowedPath(std::unique_ptr<BufferedFile> file, Reader reader);

    Result next() override;
    const FrameBlock &block() const override { return reader_->block(); }
    const ReadProblem &problem() const override { return changed_ ? change_ : reader_->problem(); }
    void setFollow(bool follow) override;
    void stopFollowing() override;
    std::uint64_t position() const override { return reader_->position(); }
    const std::filesystem::path &path() const override { return path_; }

private:
    void readFrom(std::unique_ptr<BufferedFile> file);
    Result lookAtPath();
    Result report(std::uint64_t offset, std::string_view what, std::string_view then);

    std::filesystem::path path_;
    Reader makeReader_;
    std::unique_ptr<FrameSource> reader_;
    // The file being read, as it was opened.
    std::optional<FileStatus> opened_;
    bool follow_ = false;
    // The path named no file when last looked at: nothing is read until it does.
    bool missing_ = false;
    // The last result is a change of the file, told by change_.
    bool changed_ = false;
    ReadProblem change_;
};

} // namespace e1
