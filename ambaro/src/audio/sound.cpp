// SPDX-License-Identifier: Apache-2.0
#include "audio/sound.h"

#include "wav/wavwriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ambaro {

namespace {
// Brazilian network tones: 425 Hz at about -16 dBFS.
constexpr double kToneFrequency = 425.0;
constexpr float kToneLevel = 0.16F;
// Line noise at about -66 dBFS, so that no recording is digital silence.
constexpr float kNoiseLevel = 0.0005F;

constexpr std::size_t kChunk = 256;

bool toneOn(SoundPhase phase, std::uint64_t position)
{
    if (phase == SoundPhase::Ringback)
        return position % (5 * wav::kSampleRate) < wav::kSampleRate;
    if (phase == SoundPhase::Busy)
        return position % (wav::kSampleRate / 2) < wav::kSampleRate / 4;
    return false;
}
} // namespace

ChannelSound::ChannelSound() = default;

void ChannelSound::setPhase(SoundPhase phase, std::uint64_t seed, double elapsed)
{
    phase_ = phase;
    position_ = static_cast<std::uint64_t>(std::max(0.0, elapsed) * wav::kSampleRate);
    noise_ = static_cast<std::uint32_t>(seed | 1);
    if (phase == SoundPhase::Talk)
        conversation_.emplace(seed);
    else
        conversation_.reset();
}

void ChannelSound::render(std::span<std::int16_t> out)
{
    std::array<float, kChunk> mix{};
    for (std::size_t done = 0; done < out.size(); done += kChunk) {
        const std::size_t count = std::min(kChunk, out.size() - done);
        const std::span<float> chunk(mix.data(), count);
        std::fill(chunk.begin(), chunk.end(), 0.0F);
        if (conversation_)
            conversation_->addTo(chunk);
        for (std::size_t i = 0; i < count; ++i, ++position_) {
            noise_ ^= noise_ << 13;
            noise_ ^= noise_ >> 17;
            noise_ ^= noise_ << 5;
            float sample = chunk[i] + kNoiseLevel * (static_cast<float>(noise_) * 0x1.0p-31F - 1);
            if (toneOn(phase_, position_)) {
                const double t = static_cast<double>(position_) / wav::kSampleRate;
                sample += kToneLevel *
                          static_cast<float>(std::sin(2 * std::numbers::pi * kToneFrequency * t));
            }
            out[done + i] =
                static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0F, 1.0F) * 32767));
        }
    }
}

} // namespace ambaro
