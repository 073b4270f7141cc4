// SPDX-License-Identifier: Apache-2.0
#include "capture/captureformats.h"

#include "capture/bufferedfile.h"
#include "capture/followedpath.h"
#include "capture/tracerreader.h"

#include <algorithm>

namespace e1 {

namespace {

template <typename Reader>
std::unique_ptr<FrameSource> readWith(std::unique_ptr<BufferedFile> file,
                                      const ReaderSettings &settings)
{
    return std::make_unique<Reader>(std::move(file), settings);
}

// One row per format. A format with a magic is told by it wherever its row
// stands; a format told only by a first header that looks sensible (as the
// per-timeslot files of DAHDI-based recorders would be) is a Heuristic row,
// tried only once no magic has named the file. The first row's reader
// refuses a file of no format, in its own words: it is the format the
// programs are made for.
constexpr CaptureFormat kFormats[] = {
    {TracerReader::kFormat, CaptureFormat::Magic{capture::kMagicBytes}, readWith<TracerReader>},
};

// Waits for a file's first bytes, then reads it with its format's reader.
class FormatProbe final : public FrameSource
{
public:
    FormatProbe(std::unique_ptr<BufferedFile> file, const ReaderSettings &settings)
        : file_(std::move(file)), settings_(settings)
    {
    }

    Result next() override;
    const FrameBlock &block() const override { return reader_->block(); }
    const ReadProblem &problem() const override { return reader_->problem(); }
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
    std::unique_ptr<BufferedFile> file_;
    ReaderSettings settings_;
    std::unique_ptr<FrameSource> reader_;
    bool follow_ = false;
};

void FormatProbe::setFollow(bool follow)
{
    follow_ = follow;
    if (reader_)
        reader_->setFollow(follow);
}

FrameSource::Result FormatProbe::next()
{
    if (!reader_) {
        // A followed file may not hold enough yet to tell its format.
        if (!file_->fill(bytesToTell(kFormats)) && follow_ && !file_->readFailed())
            return Result::End;
        const CaptureFormat *format = formatOf(kFormats, file_->available());
        // The first row's reader refuses a file of no format, or one too
        // short to tell, or one that cannot be read.
        reader_ = (format ? *format : kFormats[0]).read(std::move(file_), settings_);
        reader_->setFollow(follow_);
    }
    return reader_->next();
}

// The reader of a file of any format in the table.
FollowedPath::Reader probeWith(const ReaderSettings &settings)
{
    return [settings](std::unique_ptr<BufferedFile> file) -> std::unique_ptr<FrameSource> {
        return std::make_unique<FormatProbe>(std::move(file), settings);
    };
}

bool begins(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic)
{
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

} // namespace

const CaptureFormat *formatOf(std::span<const CaptureFormat> formats,
                              std::span<const std::uint8_t> firstBytes)
{
    for (const CaptureFormat &format : formats) {
        const auto *magic = std::get_if<CaptureFormat::Magic>(&format.kind);
        if (magic && begins(firstBytes, magic->bytes))
            return &format;
    }
    for (const CaptureFormat &format : formats) {
        const auto *heuristic = std::get_if<CaptureFormat::Heuristic>(&format.kind);
        if (heuristic && firstBytes.size() >= heuristic->headerBytes &&
            heuristic->sensible(firstBytes.first(heuristic->headerBytes)))
            return &format;
    }
    return nullptr;
}

std::size_t bytesToTell(std::span<const CaptureFormat> formats)
{
    std::size_t bytes = 0;
    for (const CaptureFormat &format : formats) {
        const auto *magic = std::get_if<CaptureFormat::Magic>(&format.kind);
        const auto *heuristic = std::get_if<CaptureFormat::Heuristic>(&format.kind);
        bytes = std::max(bytes, magic ? magic->bytes.size() : heuristic->headerBytes);
    }
    return bytes;
}

std::unique_ptr<FrameSource> openCapture(const std::filesystem::path &path,
                                         const ReaderSettings &settings, std::string &error,
                                         std::uint64_t from)
{
    auto file = BufferedFile::open(path, error, from);
    if (!file)
        return nullptr;
    // A file replaced while it is followed may be of another format.
    return std::make_unique<FollowedPath>(std::move(file), probeWith(settings));
}

} // namespace e1
