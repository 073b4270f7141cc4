// SPDX-License-Identifier: Apache-2.0
#include "pagememory.h"

#include <sys/mman.h>

#include <new>

namespace platform {

// Mapped rather than allocated: filling fresh memory then costs one page
// fault per huge page rather than one per 4 KiB, and unmapping gives the
// memory back to the system at once.
char *mapPages(std::size_t size)
{
    void *bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(bytes, size, MADV_HUGEPAGE);
#endif
    return static_cast<char *>(bytes);
}

void unmapPages(char *bytes, std::size_t size)
{
    munmap(bytes, size);
}

} // namespace platform
