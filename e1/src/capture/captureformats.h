// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/capture/framesource.h"
#include "e1/capture/readersettings.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace e1 {

class BufferedFile;

// A row of the table of capture formats: the format's name, how a file of
// it is told by its first bytes, and its reader.
struct CaptureFormat
{
    // Every file of the format begins with these bytes.
    struct Magic
    {
        std::span<const std::uint8_t> bytes;
    };
    // The format has no magic: a file of it is told by whether its first
    // header makes sense.
    struct Heuristic
    {
        std::size_t headerBytes = 0;
        bool (*sensible)(std::span<const std::uint8_t> header) = nullptr;
    };

    std::string_view name;
    std::variant<Magic, Heuristic> kind;
    // The format's reader, reading the file from its start.
    std::unique_ptr<FrameSource> (*read)(std::unique_ptr<BufferedFile> file,
                                         const ReaderSettings &settings) = nullptr;
};

// The format, among formats, of a file that begins with firstBytes: the
// first whose magic it begins with, else the first whose heuristic takes
// it, so that a guess never takes a file a magic names; nullptr for none.
const CaptureFormat *formatOf(std::span<const CaptureFormat> formats,
                              std::span<const std::uint8_t> firstBytes);
// How many first bytes tell a file's format among formats: the longest
// magic or first header.
std::size_t bytesToTell(std::span<const CaptureFormat> formats);

// Opens a capture file of any format in the table, told by its first bytes;
// until a followed file holds enough of them, the source waits (End).
// nullptr, with the reason in error, when the file cannot be opened. A file
// of no format in the table is refused (NotACapture) by the table's first
// format, in its reader's words. A followed file is followed by its path,
// as tail -F does: one truncated, replaced or deleted is a problem
// (FileChanged), and the file at the path is then read from its start,
// once there is one. `from` is where reading begins: the position() of a
// source of the same file after a block, where a record begins.
std::unique_ptr<FrameSource> openCapture(const std::filesystem::path &path,
                                         const ReaderSettings &settings, std::string &error,
                                         std::uint64_t from = 0);

} // namespace e1
