// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string_view>

namespace archive {

// How much of a request's head the bytes that came hold: its line and
// header lines up to the empty line that ends them.
struct HeadScan
{
    enum class State {
        Incomplete, // the empty line has not come yet, within the bounds
        Whole,      // `size` bytes, the empty line's included
        TooLarge,   // more bytes or lines than the bounds before its end
    };
    State state = State::Incomplete;
    std::size_t size = 0;
};

HeadScan scanHead(std::string_view bytes, std::size_t mostBytes, std::size_t mostLines);

} // namespace archive
