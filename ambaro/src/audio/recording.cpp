// SPDX-License-Identifier: Apache-2.0
#include "audio/recording.h"

#include "ambaro/modes.h"
#include "audiofile/formats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

namespace ambaro {

namespace {
int wavCodingOf(int format)
{
    switch (format) {
    case recordformat::ALaw:
        return wav::format::ALaw;
    case recordformat::MuLaw:
        return wav::format::MuLaw;
    default:
        return wav::format::Pcm16;
    }
}

const audiofile::Format &formatOf(const std::filesystem::path &path)
{
    const audiofile::Format *named = audiofile::formatOfFile(path);
    return named ? *named : audiofile::defaultFormat();
}
} // namespace

bool Recording::takes(const std::filesystem::path &path, int bitrate)
{
    return audiofile::bitrateProblem(formatOf(path), 1, bitrate).empty();
}

std::unique_ptr<Recording> Recording::start(const std::filesystem::path &path, int format,
                                            int bitrate, double now, double speed)
{
    std::error_code ignored;
    auto writer =
        formatOf(path).make(path, {.wavCoding = wavCodingOf(format), .bitrate = bitrate}, ignored);
    if (!writer)
        return nullptr;
    return std::unique_ptr<Recording>(new Recording(std::move(writer), path, now, speed));
}

Recording::Recording(std::unique_ptr<audiofile::Writer> writer, std::filesystem::path path,
                     double now, double speed)
    : writer_(std::move(writer)), path_(std::move(path)), start_(now), speed_(speed)
{
}

bool Recording::catchUp(double now)
{
    if (followed_)
        return true;
    const auto due = static_cast<std::uint64_t>(
        std::max(0.0, std::floor((now - start_) / speed_ * wav::kSampleRate)));
    std::array<std::int16_t, 4096> buffer;
    while (writer_->samples() < due) {
        const std::size_t count = static_cast<std::size_t>(
            std::min<std::uint64_t>(buffer.size(), due - writer_->samples()));
        const std::span<std::int16_t> chunk(buffer.data(), count);
        sound_.render(chunk);
        if (!writer_->append(chunk))
            return false;
    }
    return true;
}

void Recording::setSound(SoundPhase phase, std::uint64_t seed, double elapsed)
{
    sound_.setPhase(phase, seed, elapsed / speed_);
}

void Recording::follow(std::int64_t call, std::uint64_t from)
{
    followed_ = call;
    next_ = from;
}

bool Recording::hear(std::uint64_t first, std::span<const std::int16_t> samples,
                     std::uint64_t until)
{
    const std::uint64_t from = std::max(next_, first);
    const std::uint64_t to = std::min<std::uint64_t>(until, first + samples.size());
    if (to <= from)
        return true;
    next_ = to;
    return writer_->append(samples.subspan(static_cast<std::size_t>(from - first),
                                           static_cast<std::size_t>(to - from)));
}

bool Recording::flush()
{
    return writer_->flush();
}

bool Recording::finish(double now)
{
    const bool written = catchUp(now);
    return writer_->close() && written;
}

void Recording::discard()
{
    writer_->close();
    std::error_code ignored; // a file that cannot be removed is left as it is
    std::filesystem::remove(path_, ignored);
}

} // namespace ambaro
