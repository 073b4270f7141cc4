// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audio/speech.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ambaro {

// What can be heard on a channel, both directions mixed.
enum class SoundPhase {
    Idle,     // line noise only
    Ringback, // 425 Hz, 1 s on, 4 s off
    Busy,     // 425 Hz, 250 ms on, 250 ms off
    Talk,     // the conversation
};

// The audio of one channel as a recording hears it, phase by phase.
class ChannelSound
{
public:
    ChannelSound();

    // Switches to a phase that began elapsed seconds ago; seed makes the
    // conversation of a call.
    void setPhase(SoundPhase phase, std::uint64_t seed, double elapsed);

    void render(std::span<std::int16_t> out);

private:
    SoundPhase phase_ = SoundPhase::Idle;
    std::uint64_t position_ = 0; // samples since the phase began
    std::optional<Conversation> conversation_;
    std::uint32_t noise_ = 0x2545F491;
};

} // namespace ambaro
