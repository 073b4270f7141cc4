// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "runtime/random.h"

#include <array>
#include <cstdint>
#include <span>

namespace ambaro {

// One party's voice: syllables of a vowel after an optional consonant,
// voiced at the party's pitch through a cascade of three formant
// resonators, with a syllabic envelope. Levels are normalised so that a
// spurt has the configured RMS.
class Voice
{
public:
    Voice(std::uint64_t seed, float level);

    // Starts a talk spurt of the given number of samples.
    void speak(int samples);
    bool speaking() const { return spurtLeft_ > 0; }

    // Adds the voice to out (full scale 1.0).
    void addTo(std::span<float> out);

private:
    struct Resonator
    {
        float a = 1, b = 0, c = 0, y1 = 0, y2 = 0;
        void tune(float frequency, float bandwidth);
        float step(float x);
    };

    void startSyllable();
    void retune(float progress);
    float excitation();

    Random random_;
    float level_;
    float pitch_;
    std::uint32_t noise_;

    int spurtLeft_ = 0;
    int syllableLength_ = 0;
    int syllablePosition_ = 0;
    int consonantLength_ = 0;
    std::array<float, 3> from_{};
    std::array<float, 3> to_{};
    std::array<Resonator, 3> tract_{};
    float phase_ = 0;
    float tilt_ = 0;
    float highPassIn_ = 0;
    float highPassOut_ = 0;
    float power_ = 1e-4F;
};

// A telephone conversation of two parties taking turns, with pauses inside
// turns, gaps between them and the odd short acknowledgement of the
// listener; the result is the mono mix of both directions.
class Conversation
{
public:
    explicit Conversation(std::uint64_t seed);

    // Adds the conversation to out (full scale 1.0).
    void addTo(std::span<float> out);

private:
    void plan();

    Random random_;
    std::array<Voice, 2> voices_;
    int speaker_ = 0;
    int turnLeft_ = 0;  // samples of the current turn
    int pauseLeft_ = 0; // samples until the speaker's next spurt
};

} // namespace ambaro
