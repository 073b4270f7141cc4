// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// An environment variable's value, or nothing when it is not set.
using Environment = std::function<std::optional<std::string>(const std::string &name)>;

// The folder logs and recordings go to: the program's own folder when it may
// write there (a build folder, a portable copy); else the user's data folder,
// $XDG_DATA_HOME/e1logger, by default ~/.local/share/e1logger. Without either
// variable there is nowhere better than the program's folder.
std::filesystem::path chooseDataFolder(const std::filesystem::path &programFolder,
                                       bool programFolderWritable, const Environment &environment);

// Whether the program may write in the folder: its permission bits grant the
// user writing without the superuser's override, so that root running an
// installed copy leaves the system's folders alone, and a file can really be
// made there (read-only mounts, access lists). Leaves nothing behind.
bool folderWritable(const std::filesystem::path &folder);

// The operator's read-me: beside the program in a build folder or a portable
// copy, else where an installation puts it, share/doc/e1logger under the
// program's prefix.
std::filesystem::path readmeFile(const std::filesystem::path &programFolder);

// The process's own environment.
std::optional<std::string> systemEnvironment(const std::string &name);
