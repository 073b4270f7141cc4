// SPDX-License-Identifier: Apache-2.0
#include "audio/partyvoice.h"

#include <algorithm>
#include <cmath>

namespace ambaro {

namespace {
constexpr int kRate = 8000;
} // namespace

PartyVoice::PartyVoice(std::uint64_t seed, float level)
    : random_(seed), voice_(seed, level),
      pauseLeft_(static_cast<int>(random_.uniform(0.2, 1.5) * kRate))
{
}

void PartyVoice::fill(std::span<std::int16_t> samples)
{
    mix_.assign(samples.size(), 0.0F);
    std::size_t done = 0;
    while (done < samples.size()) {
        // Between spurts the party listens: a pause of silence.
        if (!voice_.speaking() && pauseLeft_ <= 0) {
            voice_.speak(static_cast<int>(random_.uniform(0.6, 2.5) * kRate));
            pauseLeft_ = static_cast<int>(random_.uniform(0.8, 3.0) * kRate);
        }
        const std::size_t step = std::min<std::size_t>(samples.size() - done, 160);
        if (voice_.speaking())
            voice_.addTo(std::span(mix_).subspan(done, step));
        else
            pauseLeft_ -= static_cast<int>(step);
        done += step;
    }
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<std::int16_t>(std::clamp(std::lround(mix_[i] * 32767.0F), -32768L, 32767L));
}

} // namespace ambaro
