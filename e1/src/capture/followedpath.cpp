// SPDX-License-Identifier: Apache-2.0
#include "capture/followedpath.h"

#include <string>

namespace e1 {

FollowedPath::FollowedPath(std::unique_ptr<BufferedFile> file, Reader reader)
    : path_(file->path()), makeReader_(std::move(reader))
{
    readFrom(std::move(file));
}

void FollowedPath::readFrom(std::unique_ptr<BufferedFile> file)
{
    opened_ = file->status();
    reader_ = makeReader_(std::move(file));
    reader_->setFollow(follow_);
    missing_ = false;
}

void FollowedPath::setFollow(bool follow)
{
    follow_ = follow;
    reader_->setFollow(follow);
}

void FollowedPath::stopFollowing()
{
    follow_ = false;
    reader_->stopFollowing();
}

FrameSource::Result FollowedPath::next()
{
    changed_ = false;
    if (!missing_) {
        const Result result = reader_->next();
        if (result != Result::End || !follow_)
            return result;
    } else if (!follow_) {
        return Result::End;
    }
    return lookAtPath();
}

FrameSource::Result FollowedPath::lookAtPath()
{
    const auto now = FileStatus::of(path_);
    if (!now) {
        if (missing_)
            return Result::End;
        missing_ = true;
        return report(reader_->position(), "deleted", "waiting for it to appear again");
    }
    const bool reappeared = missing_;
    const bool replaced = reappeared || (opened_ && !now->sameFile(*opened_));
    if (!replaced && now->size >= reader_->position())
        return Result::End;
    std::string error;
    auto file = BufferedFile::open(path_, error);
    // Looked at again when the reader next reaches its end.
    if (!file)
        return Result::End;
    const std::uint64_t offset = reader_->position();
    readFrom(std::move(file));
    // Its going was told: the new file simply comes.
    if (reappeared)
        return reader_->next();
    return replaced ? report(offset, "replaced", "the new file is read from its start")
                    : report(offset, "truncated", "read again from its start");
}

FrameSource::Result FollowedPath::report(std::uint64_t offset, std::string_view what,
                                         std::string_view then)
{
    change_ = ReadProblem::at(ReadProblem::Kind::FileChanged, path_, offset, what);
    change_.message += "; " + std::string(then);
    changed_ = true;
    return Result::Problem;
}

} // namespace e1
