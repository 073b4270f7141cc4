// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <filesystem>

namespace ambaro {

// One capture board: the e1-tracer capture it hears its trunk through.
struct CaptureSource
{
    std::filesystem::path file;
    // The tracer's USB endpoint that carries the network→PBX direction.
    std::uint8_t networkEndpoint = 0x81;
    // Keep reading as the file grows (a recording in progress).
    bool follow = false;
};

} // namespace ambaro
