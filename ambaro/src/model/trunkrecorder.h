#pragma once

#include "model/callplan.h"

#include "e1/writer/callscripter.h"
#include "e1/writer/timeline.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ambaro {

// Records the trunk of the first simulated board as an e1-tracer capture:
// each call the model places there is played by e1's capture writer with
// the same direction, numbers, register order, B signal, ringing,
// conversation (the synthesised voices) and clearing, so that a capture
// board replaying the file raises the same events port by port. The file is
// written when the control goes away. The engine's lock guards it.
class TrunkRecorder
{
public:
    explicit TrunkRecorder(std::filesystem::path path);

    // A call the model places on channel (0-based over all boards) at model
    // time now; calls of other boards are not on this trunk.
    void callStarted(int channel, const CallSpec &call, std::uint64_t seed, double now);

    // Writes the capture with every call placed so far, each to its end;
    // false, with a message on standard error, when it cannot be written.
    bool write();

    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
    e1::Timeline timeline_;
    e1::CallScripter scripter_;
    // When each channel is free again in the capture, seconds from its start.
    std::vector<double> freeAt_;
};

} // namespace ambaro
