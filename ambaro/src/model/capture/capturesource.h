// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/signalling/r2variants.h"

#include <cstdint>
#include <filesystem>

namespace ambaro {

// One capture board: the e1-tracer capture it hears its trunk through.
struct CaptureSource
{
    std::filesystem::path file;
    // The tracer's USB endpoint that carries the network→PBX direction.
    std::uint8_t networkEndpoint = 0x81;
    // The meanings of the trunk's R2 signals, with the line codes the
    // trunk gives signals of its own.
    e1::R2Variant variant = e1::kBrazil;
    // Keep reading as the file grows (a recording in progress).
    bool follow = false;
};

} // namespace ambaro
