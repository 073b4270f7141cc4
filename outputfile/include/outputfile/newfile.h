// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <filesystem>
#include <span>

namespace outputfile {

// Creates a file that was not there, for writing: never through a symbolic
// link (even one that leads nowhere), never over a file, a folder or
// anything else of that name. The descriptor, or -1 with errno telling why
// (EEXIST: the name is taken).
int createNew(const std::filesystem::path &path);
// The same, holding head and placed after it; -1 with errno, and nothing
// left at the name. The file has its name only once it holds head, where
// the system can make unnamed files: a run killed at any moment leaves no
// file at the name without its head.
int createNewHolding(const std::filesystem::path &path, std::span<const unsigned char> head);
// The same as a stream (binary, for writing); nullptr with errno.
std::FILE *createNewStream(const std::filesystem::path &path,
                           std::span<const unsigned char> head = {});

} // namespace outputfile
