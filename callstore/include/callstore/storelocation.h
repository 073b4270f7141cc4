// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// Where the window keeps its store, so that every program that opens it
// (the window, e1calls, e1decode) finds the same file. Without Qt: the
// window's settings are read as plain INI.
namespace calls {

// An environment variable's value, or nothing when it is not set.
using Environment = std::function<std::optional<std::string>(const std::string &name)>;

// The process's own environment.
std::optional<std::string> processEnvironment(const std::string &name);

// The folder logs, recordings and the store go to: the program's own folder
// when it may write there (a build folder, a portable copy); else the user's
// data folder, $XDG_DATA_HOME/e1logger, by default ~/.local/share/e1logger.
// Without either variable there is nowhere better than the program's folder.
std::filesystem::path chooseDataFolder(const std::filesystem::path &programFolder,
                                       bool programFolderWritable, const Environment &environment);

// Whether the program may write in the folder: its permission bits grant the
// user writing without the superuser's override, so that root running an
// installed copy leaves the system's folders alone, and a file can really be
// made there (read-only mounts, access lists). Leaves nothing behind.
bool folderWritable(const std::filesystem::path &folder);

// The program's read-me: beside it in a build folder or a portable copy,
// else, for an installed program, under its prefix's share/doc/e1logger.
std::filesystem::path readmeFile(const std::filesystem::path &programFolder);

// Whether the program's data goes in its own folder: the folder may be
// written and the program is not an installed one (its read-me under the
// prefix), so that the superuser running an installed copy leaves the
// system's folders alone. The window and e1calls both decide by this.
bool dataBesideProgram(const std::filesystem::path &programFolder);

// The window's settings file (INI).
inline constexpr const char *kSettingsFileName = "e1logger.conf";
// Where the machine's settings lie.
inline constexpr const char *kSystemSettingsFolder = "/etc/e1logger";

// The window's settings file: the first that exists of the one beside the
// program, $XDG_CONFIG_HOME/e1logger/ (by default ~/.config/e1logger/) and
// the machine's folder.
std::optional<std::filesystem::path>
findSettingsFile(const std::filesystem::path &programFolder, const Environment &environment,
                 const std::filesystem::path &systemFolder = kSystemSettingsFolder);

struct StoreLocation
{
    std::filesystem::path file;
    // The folder the store's recording paths are relative to: the data
    // folder, where the window writes its recordings.
    std::filesystem::path recordings;
};

// The store the window uses: the settings' key store/file (a relative path
// is taken inside the data folder), else Chamadas.db in the data folder.
StoreLocation storeLocation(const std::filesystem::path &programFolder, bool programFolderWritable,
                            const Environment &environment,
                            const std::filesystem::path &systemFolder = kSystemSettingsFolder);

} // namespace calls
