// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audio/sound.h"
#include "audiofile/writer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

namespace ambaro {

// A port's recording: the channel's sound written to a file in the format
// its name's extension names (audiofile's table: .flac, .opus; WAV for any
// other), sample by sample as time passes. Its length is real time,
// as the program that starts and stops it measures it: at a speed of 10,
// ten model seconds of a call make one second of sound.
class Recording
{
public:
    // format: SetRecordFormat's (recordformat), how a WAV codes its
    // samples; bitrate: in kb/s for a format that has one, 0 for its
    // default. nullptr when the file cannot be created.
    static std::unique_ptr<Recording> start(const std::filesystem::path &path, int format,
                                            int bitrate, double now, double speed);
    // Whether a recording at path may be asked for that bitrate.
    static bool takes(const std::filesystem::path &path, int bitrate);

    // Writes the sound up to now; false when the file could not be written.
    bool catchUp(double now);
    // Switches the sound heard from now on (the caller has caught up); the
    // phase began elapsed model seconds ago.
    void setSound(SoundPhase phase, std::uint64_t seed, double elapsed);
    // Makes what is written playable from the file as it stands.
    bool flush();

    // The sound comes from outside, a capture board's decoded calls: the
    // recording holds the call known by its seizure call, from the call's
    // sample from on. catchUp() then writes nothing, and hear() writes what
    // it is given of that call.
    void follow(std::int64_t call, std::uint64_t from);
    std::optional<std::int64_t> followed() const { return followed_; }
    // A run of the followed call's sound whose first sample is the call's
    // sample first: writes what it has not written yet, up to the sample
    // until; false when the file could not be written.
    bool hear(std::uint64_t first, std::span<const std::int16_t> samples, std::uint64_t until);
    // Whether it holds no sound at all.
    bool empty() const { return writer_->samples() == 0; }
    // Writes up to now and closes the file.
    bool finish(double now);
    // Closes the file and removes it.
    void discard();

private:
    Recording(std::unique_ptr<audiofile::Writer> writer, std::filesystem::path path, double now,
              double speed);

    std::unique_ptr<audiofile::Writer> writer_;
    std::filesystem::path path_;
    ChannelSound sound_;
    double start_;
    double speed_;
    std::optional<std::int64_t> followed_;
    std::uint64_t next_ = 0; // the followed call's next sample to write
};

} // namespace ambaro
