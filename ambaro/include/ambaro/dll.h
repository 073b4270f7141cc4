// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ambaro/export.h"

#include <cstdint>

// The library's two plain C exports. Each writes the NUL-terminated
// Windows-1252 text of the port's current or last call into a 257-byte
// buffer and returns 0, or a non-zero code when it has none.
extern "C" {
AMBARO_EXPORT std::int32_t mr_GetE1Number(std::int32_t port, char *buffer);
AMBARO_EXPORT std::int32_t mr_GetCallerId(std::int32_t port, char *buffer);
}
