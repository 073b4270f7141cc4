// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "config/config.h"
#include "jsonreader/textfile.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace ambaro {

// A configuration as the library found it: the file it came from (empty for
// the defaults) and, when the file could not be used, the problem; the
// configuration is then the defaults.
struct LoadedConfig
{
    Config config;
    std::string source;
    std::string problem;

    bool valid() const { return problem.empty(); }
    // The text of the configuration error: names the file and the problem.
    std::string errorText() const;
};

// The file named by AMBARO_CONFIG; else the first ambaro.json found beside
// the running program, in $XDG_CONFIG_HOME/e1logger (~/.config/e1logger),
// in /etc/e1logger; else the defaults. A problem is also reported on
// standard error.
LoadedConfig loadConfig();

// The largest configuration file read.
inline constexpr std::uintmax_t kMaxConfigBytes = jsonreader::kMaxTextBytes;

// Reads a regular file of at most kMaxConfigBytes; anything else is a problem.
LoadedConfig loadConfigFile(const std::filesystem::path &path);

} // namespace ambaro
