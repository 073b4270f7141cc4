// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "config/jsonreader.h"
#include "model/capture/capturesource.h"

#include <vector>

namespace ambaro {

// The "captures" member: one capture board per entry, in board order.
// Throws ConfigError.
std::vector<CaptureSource> parseCaptures(const JsonNode &node);

} // namespace ambaro
