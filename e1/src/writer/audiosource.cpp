// SPDX-License-Identifier: Apache-2.0
#include "e1/writer/audiosource.h"

#include <cmath>
#include <numbers>

namespace e1 {

namespace {
// Generates silence and sine tones, steady or switched on and off, as 16-bit samples at 8000 a
// second. A cadence keeps its place and phase from one fill to the next, so a tone asked for in
// pieces of any size runs on unbroken.
constexpr double kFullScaleDbm0 = 3.14;
constexpr double kSampleRate = 8000;

class Silence final : public AudioSource
{
public:
    void fill(std::span<std::int16_t> samples) override
    {
        for (auto &sample : samples)
            sample = 0;
    }
};

class Cadence final : public AudioSource
{
public:
    // Eight samples make a millisecond. The delay is a negative start: 100 ms begins at −800 and
    // sounds at 0.
    Cadence(double frequency, double dBm0, int onMs, int offMs, int delayMs)
        : step_(2 * std::numbers::pi * frequency / kSampleRate), amplitude_(amplitudeAtLevel(dBm0)),
          onSamples_(onMs * 8), periodSamples_((onMs + offMs) * 8), position_(-delayMs * 8)
    {
    }

    void fill(std::span<std::int16_t> samples) override
    {
        for (auto &sample : samples) {
            // The remainder of a negative number can be 0, as for −8000 in a period of 8000, which
            // would sound during the delay; −1 rules that out.
            const long long inPeriod = position_ < 0 ? -1 : position_ % periodSamples_;
            const bool on =
                inPeriod >= 0 && (periodSamples_ == onSamples_ || inPeriod < onSamples_);
            sample = on ? static_cast<std::int16_t>(std::lround(amplitude_ * std::sin(phase_))) : 0;
            // The phase also advances while the tone is off, and is wrapped so that it stays
            // small.
            phase_ = std::fmod(phase_ + step_, 2 * std::numbers::pi);
            ++position_;
        }
    }

private:
    double step_;
    double amplitude_;
    long long onSamples_;
    long long periodSamples_;
    long long position_;
    double phase_ = 0;
};
} // namespace

double amplitudeAtLevel(double dBm0)
{
    // 3.14 dBm0 gives the peak 32767, and −10 dBm0 about 7218.
    return 32767.0 * std::pow(10.0, (dBm0 - kFullScaleDbm0) / 20.0);
}

std::unique_ptr<AudioSource> makeSilence()
{
    return std::make_unique<Silence>();
}

std::unique_ptr<AudioSource> makeTone(double frequency, double dBm0)
{
    // With no off time the period equals the on time, so the tone never stops; the 1000 ms only
    // keep the period from being zero.
    return std::make_unique<Cadence>(frequency, dBm0, 1000, 0, 0);
}

std::unique_ptr<AudioSource> makeCadence(double frequency, double dBm0, int onMs, int offMs,
                                         int delayMs)
{
    return std::make_unique<Cadence>(frequency, dBm0, onMs, offMs, delayMs);
}

} // namespace e1
