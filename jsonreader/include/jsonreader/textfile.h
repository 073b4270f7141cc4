// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "jsonreader/phrases.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace jsonreader {

// The largest file read: far beyond any sensible one, and a bound on what a
// wrong path (a device, a huge log) can cost.
inline constexpr std::uintmax_t kMaxTextBytes = 64 * 1024 * 1024;

// The whole of a regular file of at most kMaxTextBytes. A missing file, a
// folder, a FIFO, a device or a larger file is refused with a JsonError
// without being read (a FIFO is not waited on).
std::string readText(const std::filesystem::path &path, const Phrases &phrases);

} // namespace jsonreader
