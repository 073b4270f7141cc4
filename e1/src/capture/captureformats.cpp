// SPDX-License-Identifier: Apache-2.0
#include "e1/capture/captureformats.h"

#include "e1/capture/bufferedfile.h"
#include "e1/capture/tracerreader.h"
#include "followedpath.h"

#include <algorithm>
#include <iterator>

namespace e1 {

namespace {

struct CaptureFormat
{
    // Whether a file that begins with these bytes is of the format.
    bool (*recognises)(std::span<const std::uint8_t> firstBytes);
    // The format's reader, reading the file from its start.
    std::unique_ptr<FrameSource> (*read)(std::unique_ptr<BufferedFile> file);
};

template <typename Reader> std::unique_ptr<FrameSource> readWith(std::unique_ptr<BufferedFile> file)
{
    return std::make_unique<Reader>(std::move(file));
}

// One line per format. The first that recognises a file reads it, so the
// formats known by a magic number come first; a format told only by a first
// header that looks sensible (as the per-timeslot files of DAHDI-based
// recorders would be) goes after them all, so that its guess never takes a
// file that a magic names.
constexpr CaptureFormat kFormats[] = {
    {TracerReader::recognises, readWith<TracerReader>},
};

// How much of a file is looked at to tell its format: the longest first
// header of the formats above (the tracer's chunk header). A shorter file is
// too short to be a capture.
constexpr std::size_t kFirstBytes = capture::kHeaderBytes;

// Waits for a file's first bytes, then reads it with its format's reader.
class FormatProbe final : public FrameSource
{
public:
    explicit FormatProbe(std::unique_ptr<BufferedFile> file) : file_(std::move(file)) {}

    Result next() override;
    const FrameBlock &block() const override { return reader_->block(); }
    const ReadProblem &problem() const override { return reader_ ? reader_->problem() : problem_; }
    void setFollow(bool follow) override;
    void stopFollowing() override { setFollow(false); }
    std::uint64_t position() const override
    {
        return reader_ ? reader_->position() : file_->position();
    }
    const std::filesystem::path &path() const override
    {
        return reader_ ? reader_->path() : file_->path();
    }

private:
    Result refuse(ReadProblem problem);

    std::unique_ptr<BufferedFile> file_;
    std::unique_ptr<FrameSource> reader_;
    bool follow_ = false;
    bool refused_ = false;
    ReadProblem problem_;
};

FrameSource::Result FormatProbe::refuse(ReadProblem problem)
{
    refused_ = true;
    problem_ = std::move(problem);
    return Result::Problem;
}

void FormatProbe::setFollow(bool follow)
{
    follow_ = follow;
    if (reader_)
        reader_->setFollow(follow);
}

FrameSource::Result FormatProbe::next()
{
    if (reader_)
        return reader_->next();
    if (refused_)
        return Result::End;
    if (!file_->fill(kFirstBytes)) {
        if (file_->readFailed())
            return refuse(ReadProblem::at(ReadProblem::Kind::Unreadable, file_->path(),
                                          file_->position(), "read error"));
        if (follow_)
            return Result::End;
        return refuse(ReadProblem::notACapture(file_->path(), 0,
                                               file_->available().empty() ? "empty" : "too short"));
    }
    const auto firstBytes = file_->available().first(kFirstBytes);
    const auto format =
        std::find_if(std::begin(kFormats), std::end(kFormats),
                     [&](const CaptureFormat &f) { return f.recognises(firstBytes); });
    if (format == std::end(kFormats))
        return refuse(ReadProblem::notACapture(file_->path(), 0, "no chunk header"));
    reader_ = format->read(std::move(file_));
    reader_->setFollow(follow_);
    return reader_->next();
}

std::unique_ptr<FrameSource> probe(std::unique_ptr<BufferedFile> file)
{
    return std::make_unique<FormatProbe>(std::move(file));
}

} // namespace

std::unique_ptr<FrameSource> openCapture(const std::filesystem::path &path, std::string &error,
                                         std::uint64_t from)
{
    auto file = BufferedFile::open(path, error, from);
    if (!file)
        return nullptr;
    // A file replaced while it is followed may be of another format.
    return std::make_unique<FollowedPath>(std::move(file), probe);
}

} // namespace e1
