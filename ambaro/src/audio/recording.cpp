// SPDX-License-Identifier: Apache-2.0
#include "audio/recording.h"

#include <array>
#include <cmath>

namespace ambaro {

std::unique_ptr<Recording> Recording::start(const std::filesystem::path &path, int format,
                                            double now, double speed)
{
    auto writer = wav::WavWriter::create(path, format);
    if (!writer)
        return nullptr;
    return std::unique_ptr<Recording>(new Recording(std::move(writer), now, speed));
}

Recording::Recording(std::unique_ptr<wav::WavWriter> writer, double now, double speed)
    : writer_(std::move(writer)), start_(now), speed_(speed)
{
}

bool Recording::catchUp(double now)
{
    if (fed_)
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

bool Recording::append(std::span<const std::int16_t> samples)
{
    return writer_->append(samples);
}

bool Recording::updateHeader()
{
    return writer_->updateHeader();
}

bool Recording::finish(double now)
{
    const bool written = catchUp(now);
    return writer_->close() && written;
}

} // namespace ambaro
