// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audio/speech.h"
#include "runtime/random.h"

#include "e1/writer/audiosource.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ambaro {

// One party of a conversation as the capture writer sends it on the party's
// direction: the synthesised voice in talk spurts with pauses between them.
class PartyVoice final : public e1::AudioSource
{
public:
    // level: the spurts' RMS, full scale 1.0.
    PartyVoice(std::uint64_t seed, float level);

    void fill(std::span<std::int16_t> samples) override;

private:
    Random random_;
    Voice voice_;
    int pauseLeft_;
    std::vector<float> mix_;
};

} // namespace ambaro
