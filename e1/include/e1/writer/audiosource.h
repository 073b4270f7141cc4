// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace e1 {

// The sound one side of a call sends, as 16-bit linear samples at 8 kHz.
// A source is asked for its samples in order, a block at a time; a board's
// speech synthesiser can stand behind this interface.
class AudioSource
{
public:
    virtual ~AudioSource() = default;
    virtual void fill(std::span<std::int16_t> samples) = 0;
};

// Peak amplitude of a sine at a level in dBm0 (A-law: +3.14 dBm0 is full scale).
double amplitudeAtLevel(double dBm0);

std::unique_ptr<AudioSource> makeSilence();
std::unique_ptr<AudioSource> makeTone(double frequency, double dBm0);
// A tone switched on for onMs and off for offMs, starting delayMs late:
// ringback (425 Hz, 1000/4000) or a talker taking turns.
std::unique_ptr<AudioSource> makeCadence(double frequency, double dBm0, int onMs, int offMs,
                                         int delayMs = 0);

} // namespace e1
