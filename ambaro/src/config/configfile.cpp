// SPDX-License-Identifier: Apache-2.0
#include "config/configfile.h"

#include "config/jsonreader.h"
#include "jsonreader/textfile.h"

#include <cstdlib>
#include <iostream>
#include <system_error>
#include <vector>

namespace ambaro {

namespace {
// A non-empty value of this variable settles the choice: loadConfig tries no other place after it.
constexpr const char *kEnvironmentVariable = "AMBARO_CONFIG";
constexpr const char *kFileName = "ambaro.json";

// Resolves the link Linux keeps to the running executable. On failure the path is empty, and
// loadConfig then adds no candidate for it.
std::filesystem::path programFolder()
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}
} // namespace

std::string LoadedConfig::errorText() const
{
    return "Configuração inválida em " + source + ": " + problem;
}

LoadedConfig loadConfigFile(const std::filesystem::path &path)
{
    LoadedConfig loaded;
    // Set before anything can throw, so that errorText can name the file even when reading it
    // fails.
    loaded.source = path.string();
    try {
        loaded.config = parseConfig(jsonreader::readText(path, kConfigPhrases));
        // A capture named by a relative path lies beside the configuration.
        for (CaptureSource &capture : loaded.config.captures)
            capture.file = path.parent_path() / capture.file;
        // An empty path must stay empty: joined to the folder it would no longer be, and recording
        // would be switched on.
        if (!loaded.config.record.empty())
            loaded.config.record = path.parent_path() / loaded.config.record;
    } catch (const std::exception &error) {
        loaded.problem = error.what();
    }
    // A failure may come after parsing, so whatever was filled in is dropped for plain defaults.
    if (!loaded.valid()) {
        loaded.config = Config{};
        std::cerr << "ambaro: " << loaded.errorText() << '\n';
    }
    return loaded;
}

LoadedConfig loadConfig()
{
    if (const char *named = std::getenv(kEnvironmentVariable); named && *named)
        return loadConfigFile(named);
    // Beside a build or a portable copy, then the user's and the machine's
    // settings for an installed program. XDG folders must be absolute.
    std::vector<std::filesystem::path> candidates;
    if (const auto folder = programFolder(); !folder.empty())
        candidates.push_back(folder / kFileName);
    const auto absolute = [](const char *value) { return value && *value == '/'; };
    // HOME counts only when XDG_CONFIG_HOME is unset, empty or relative; an absolute one without
    // the file does not lead back to ~/.config.
    if (const char *configHome = std::getenv("XDG_CONFIG_HOME"); absolute(configHome))
        candidates.push_back(std::filesystem::path(configHome) / "e1logger" / kFileName);
    else if (const char *home = std::getenv("HOME"); absolute(home))
        candidates.push_back(std::filesystem::path(home) / ".config" / "e1logger" / kFileName);
    candidates.push_back(std::filesystem::path("/etc/e1logger") / kFileName);
    for (const auto &candidate : candidates) {
        // With an error code, a folder that cannot be searched counts as having no file instead of
        // throwing.
        std::error_code error;
        // The first file that exists wins even if it is invalid; its problem is reported rather
        // than hidden by a later candidate.
        if (std::filesystem::exists(candidate, error))
            return loadConfigFile(candidate);
    }
    return LoadedConfig{};
}

} // namespace ambaro
