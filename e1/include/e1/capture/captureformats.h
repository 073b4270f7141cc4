// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/capture/framesource.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace e1 {

// Opens a capture file of any format there is a reader for, told by its
// first bytes; until a followed file holds enough of them, the source waits
// (End). nullptr, with the reason in error, when the file cannot be opened.
// A file of no known format is refused by the source's first problem
// (NotACapture), as a reader refuses a file it cannot make sense of. A
// followed file is followed by its path, as tail -F does: one truncated,
// replaced or deleted is a problem (FileChanged), and the file at the path
// is then read from its start, once there is one. `from` is where reading
// begins: the position() of a source of the same file after a block, where
// a record begins.
std::unique_ptr<FrameSource> openCapture(const std::filesystem::path &path, std::string &error,
                                         std::uint64_t from = 0);

} // namespace e1
