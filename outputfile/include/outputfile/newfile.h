// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <filesystem>

namespace outputfile {

// Creates a file that was not there, for writing: never through a symbolic
// link (even one that leads nowhere), never over a file, a folder or
// anything else of that name. The descriptor, or -1 with errno telling why
// (EEXIST: the name is taken).
int createNew(const std::filesystem::path &path);
// The same as a stream (binary, for writing); nullptr with errno.
std::FILE *createNewStream(const std::filesystem::path &path);

} // namespace outputfile
