#pragma once

#include "sound.h"
#include "wavwriter.h"

#include <filesystem>
#include <memory>

namespace ambaro {

// A port's recording: the channel's sound written to a WAV file, sample by
// sample as model time passes.
class Recording
{
public:
    // nullptr when the file cannot be created.
    static std::unique_ptr<Recording> start(const std::filesystem::path &path, int format,
                                            double now);

    // Writes the sound up to now; false when the file could not be written.
    bool catchUp(double now);
    // Switches the sound heard from now on (the caller has caught up).
    void setSound(SoundPhase phase, std::uint64_t seed, double elapsed);
    bool updateHeader();
    // Writes up to now and closes the file.
    bool finish(double now);

private:
    Recording(std::unique_ptr<WavWriter> writer, double now);

    std::unique_ptr<WavWriter> writer_;
    ChannelSound sound_;
    double start_;
};

} // namespace ambaro
