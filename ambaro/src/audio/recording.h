// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audio/sound.h"
#include "wav/wavwriter.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace ambaro {

// A port's recording: the channel's sound written to a WAV file, sample by
// sample as time passes. Its length is real time, as the program that
// starts and stops it measures it: at a speed of 10, ten model seconds of a
// call make one second of sound.
class Recording
{
public:
    // nullptr when the file cannot be created.
    static std::unique_ptr<Recording> start(const std::filesystem::path &path, int format,
                                            double now, double speed);

    // Writes the sound up to now; false when the file could not be written.
    bool catchUp(double now);
    // Switches the sound heard from now on (the caller has caught up); the
    // phase began elapsed model seconds ago.
    void setSound(SoundPhase phase, std::uint64_t seed, double elapsed);
    bool updateHeader();

    // The sound comes from outside (a capture board's decoded audio):
    // catchUp() then writes nothing, and append() writes what is heard.
    void takeFedSound() { fed_ = true; }
    // false when the file could not be written.
    bool append(std::span<const std::int16_t> samples);
    // Writes up to now and closes the file.
    bool finish(double now);

private:
    Recording(std::unique_ptr<wav::WavWriter> writer, double now, double speed);

    std::unique_ptr<wav::WavWriter> writer_;
    ChannelSound sound_;
    double start_;
    double speed_;
    bool fed_ = false;
};

} // namespace ambaro
