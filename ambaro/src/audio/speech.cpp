// SPDX-License-Identifier: Apache-2.0
#include "audio/speech.h"

#include "wav/wavwriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ambaro {

namespace {
constexpr float kRate = static_cast<float>(wav::kSampleRate);

int samplesOf(double seconds)
{
    return static_cast<int>(seconds * wav::kSampleRate);
}

// First three formants (Hz) of the oral vowels of Brazilian Portuguese
// (a, é, ê, i, ó, ô, u), for an adult male voice.
constexpr std::array<std::array<float, 3>, 7> kVowels = {{
    {750, 1300, 2500},
    {600, 1800, 2500},
    {450, 2000, 2600},
    {300, 2250, 2900},
    {580, 900, 2450},
    {450, 850, 2400},
    {320, 750, 2400},
}};
constexpr std::array<float, 3> kBandwidths = {90, 110, 170};

// Speech levels of the two directions at the tap: the near party (the PBX
// side) a little louder than the far one, as on a real trunk.
constexpr float kNearLevel = 0.10F; // about -20 dBFS
constexpr float kFarLevel = 0.065F; // about -24 dBFS

// The coefficient of a first-order high-pass at 300 Hz.
constexpr float kHighPass = 0.81F;

// The time constant of the level normaliser, 40 ms.
constexpr float kPowerSmoothing = 1.0F / (0.040F * kRate);
} // namespace

void Voice::Resonator::tune(float frequency, float bandwidth)
{
    // Klatt's digital resonator, unity gain at 0 Hz.
    const float r = std::exp(-std::numbers::pi_v<float> * bandwidth / kRate);
    c = -r * r;
    b = 2 * r * std::cos(2 * std::numbers::pi_v<float> * frequency / kRate);
    a = 1 - b - c;
}

float Voice::Resonator::step(float x)
{
    const float y = a * x + b * y1 + c * y2;
    y2 = y1;
    y1 = y;
    return y;
}

Voice::Voice(std::uint64_t seed, float level)
    : random_(seed), level_(level), noise_(static_cast<std::uint32_t>(seed | 1))
{
    const bool female = random_.chance(0.5);
    pitch_ = female ? static_cast<float>(random_.uniform(170, 230))
                    : static_cast<float>(random_.uniform(95, 135));
    const float scale = female ? 1.15F : 1.0F;
    to_ = kVowels[static_cast<std::size_t>(random_.integer(0, 6))];
    for (float &formant : to_)
        formant *= scale;
    from_ = to_;
    retune(1);
}

void Voice::speak(int samples)
{
    spurtLeft_ = samples;
    startSyllable();
}

void Voice::startSyllable()
{
    syllableLength_ = samplesOf(random_.uniform(0.12, 0.28));
    syllablePosition_ = 0;
    consonantLength_ = random_.chance(0.7) ? samplesOf(random_.uniform(0.02, 0.06)) : 0;
    from_ = to_;
    const float scale = pitch_ > 150 ? 1.15F : 1.0F;
    to_ = kVowels[static_cast<std::size_t>(random_.integer(0, 6))];
    for (float &formant : to_)
        formant *= scale;
}

void Voice::retune(float progress)
{
    for (std::size_t i = 0; i < tract_.size(); ++i)
        tract_[i].tune(from_[i] + (to_[i] - from_[i]) * progress, kBandwidths[i]);
}

float Voice::excitation()
{
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    const float noise = static_cast<float>(noise_) * 0x1.0p-31F - 1.0F;
    if (syllablePosition_ < consonantLength_)
        return noise;
    // Intonation falls slowly over the syllable around the speaker's pitch.
    const float progress = static_cast<float>(syllablePosition_) / syllableLength_;
    phase_ += pitch_ * (1.08F - 0.16F * progress) / kRate;
    float pulse = 0;
    if (phase_ >= 1) {
        phase_ -= 1;
        pulse = 1;
    }
    // A one-pole low-pass gives the glottal source its downward tilt.
    tilt_ = 0.9F * tilt_ + pulse;
    return tilt_ + 0.05F * noise;
}

void Voice::addTo(std::span<float> out)
{
    for (float &sample : out) {
        if (spurtLeft_ <= 0)
            return;
        if (syllablePosition_ >= syllableLength_)
            startSyllable();
        // Formants glide into the new vowel over the first 40 ms.
        if (syllablePosition_ % 32 == 0)
            retune(std::min(1.0F, syllablePosition_ / (0.040F * kRate)));
        float voice = excitation();
        for (Resonator &resonator : tract_)
            voice = resonator.step(voice);
        // First-order high-pass at about 300 Hz: the telephone band's low edge.
        const float band = kHighPass * (highPassOut_ + voice - highPassIn_);
        highPassIn_ = voice;
        highPassOut_ = band;
        voice = band;
        power_ += kPowerSmoothing * (voice * voice - power_);
        const float progress = static_cast<float>(syllablePosition_) / syllableLength_;
        const float envelope = std::sin(std::numbers::pi_v<float> * progress);
        sample += level_ * envelope * voice / std::sqrt(power_ + 1e-9F);
        ++syllablePosition_;
        --spurtLeft_;
    }
}

Conversation::Conversation(std::uint64_t seed)
    : random_(seed), voices_{Voice(Random::derive(seed, 1), kNearLevel),
                             Voice(Random::derive(seed, 2), kFarLevel)}
{
    speaker_ = random_.integer(0, 1);
    pauseLeft_ = samplesOf(random_.uniform(0.1, 0.6));
}

void Conversation::plan()
{
    Voice &speaker = voices_[static_cast<std::size_t>(speaker_)];
    if (turnLeft_ <= 0) {
        // The other party takes the floor after a short gap.
        speaker_ = 1 - speaker_;
        turnLeft_ = samplesOf(random_.uniform(1.5, 6.0));
        pauseLeft_ = samplesOf(random_.uniform(0.2, 0.9));
        return;
    }
    const int spurt = std::min(turnLeft_, samplesOf(random_.uniform(0.4, 1.8)));
    speaker.speak(spurt);
    turnLeft_ -= spurt;
    pauseLeft_ = spurt + samplesOf(random_.uniform(0.15, 0.6));
    turnLeft_ -= pauseLeft_ - spurt;
    Voice &listener = voices_[static_cast<std::size_t>(1 - speaker_)];
    if (random_.chance(0.15))
        listener.speak(samplesOf(random_.uniform(0.2, 0.4)));
}

void Conversation::addTo(std::span<float> out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        if (pauseLeft_ <= 0)
            plan();
        const std::size_t step =
            std::min(out.size() - done, static_cast<std::size_t>(std::max(pauseLeft_, 1)));
        for (Voice &voice : voices_)
            voice.addTo(out.subspan(done, step));
        pauseLeft_ -= static_cast<int>(step);
        done += step;
    }
}

} // namespace ambaro
