// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// Pages kept in a file, for stores whose contents must not stay in the
// process's own memory. The rest of the program uses only this interface;
// pagefile.cpp is its POSIX version.
namespace platform {

// The user's folder for files the program can do without:
// $XDG_CACHE_HOME/e1logger, by default ~/.cache/e1logger. Empty when neither
// variable names an absolute folder.
std::filesystem::path cacheFolder();

// A file that no folder lists, whose pages are mapped shared: the system
// writes them back and drops them as it needs the memory, and frees the
// file's space when the process ends, however it ends.
class PageFile final
{
public:
    // Creates the folder if it is missing, and the file in it. Throws
    // std::system_error when either cannot be made.
    explicit PageFile(const std::filesystem::path &folder);
    ~PageFile();
    PageFile(const PageFile &) = delete;
    PageFile &operator=(const PageFile &) = delete;

    // Zeroed, writable memory of the given size, in whole pages: the file
    // grows by that size, its disk space reserved before a byte is handed
    // out, since writing a mapped page the disk cannot hold kills the
    // process. Given back with unmapPages (pagememory.h). Throws
    // std::system_error when the space cannot be had.
    char *mapPages(std::size_t size);
    // Frees the file's disk space. Every page from mapPages must have been
    // given back.
    void clear();

    // The disk space the file holds.
    std::uint64_t diskBytes() const;

private:
    // Gives back the part of the mapped window past the pages handed out.
    void closeWindow();

    int descriptor_ = -1;
    // The bytes handed out, from the file's start: its size.
    std::uint64_t size_ = 0;
    // The file is mapped ahead of its end: from mappedEnd_, where the next
    // pages are handed out, to windowEnd_.
    char *mappedEnd_ = nullptr;
    char *windowEnd_ = nullptr;
};

} // namespace platform
