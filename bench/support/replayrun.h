// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "capturetimes.h"

#include <filesystem>
#include <optional>

namespace bench {

// What a capture-replay benchmark is asked to replay: one capture on every
// board, at a speed; and the capture's status times, decoded beforehand.
struct ReplayRun
{
    std::filesystem::path capture;
    double speed = 50;
    int boards = 6;
    CaptureTimes times;

    // From the command line: PROGRAM CAPTURE.e1cap [speed] [boards];
    // nothing, with the reason on standard error, when it makes no sense or
    // the capture cannot be read.
    static std::optional<ReplayRun> parse(int argc, char **argv);
    // Writes the board library's configuration into folder, one capture
    // board per board, and has AMBARO_CONFIG name it.
    void configure(const std::filesystem::path &folder) const;
};

} // namespace bench
