// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>

// Memory straight from the operating system, in whole pages, for stores that
// grow by large chunks and give everything back at once. The rest of the
// program uses only this interface; pagememory.cpp is its POSIX version.
namespace platform {

// Zeroed, writable memory of the given size, as huge pages where the system
// offers them. Throws std::bad_alloc when the system refuses.
char *mapPages(std::size_t size);

// Gives back memory from mapPages or PageFile::mapPages (pagefile.h), with
// the size it was asked for.
void unmapPages(char *bytes, std::size_t size);

} // namespace platform
