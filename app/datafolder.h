// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>

// The operator's read-me: beside the program in a build folder or a portable
// copy, else where an installation puts it, share/doc/e1logger under the
// program's prefix.
std::filesystem::path readmeFile(const std::filesystem::path &programFolder);
