// SPDX-License-Identifier: Apache-2.0
#include "http/requesthead.h"

namespace archive {

// Walks the buffer line by line to find where a request's head ends. Nothing is kept between
// calls, so each scan starts again from the first byte passed.
HeadScan scanHead(std::string_view bytes, std::size_t mostBytes, std::size_t mostLines)
{
    std::size_t lines = 0;
    std::size_t start = 0;
    for (std::size_t end = bytes.find('\n'); end != std::string_view::npos;
         end = bytes.find('\n', start)) {
        const std::size_t size = end + 1;
        if (size > mostBytes)
            break;
        const std::string_view line = bytes.substr(start, size - start);
        // The empty line, after the request's own line.
        if (lines > 0 && (line == "\r\n" || line == "\n"))
            return {HeadScan::State::Whole, size};
        if (++lines > mostLines)
            return {HeadScan::State::TooLarge, 0};
        start = size;
    }
    // The break lands here too: with mostBytes 10 and a newline at index 10, size is 11, so the
    // buffer holds at least 11 bytes: TooLarge.
    const bool tooLarge = bytes.size() > mostBytes || lines > mostLines;
    return {tooLarge ? HeadScan::State::TooLarge : HeadScan::State::Incomplete, 0};
}

} // namespace archive
