// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string_view>

namespace archive {

// What a Range header (RFC 9110, 14.2) asks of a file of `size` bytes, as
// the archive answers it: the whole file (no header, another unit, a
// header it cannot read), one part (the first of the ranges it names
// that the file holds: several are answered with that one), or none that
// the file holds (416).
struct ByteRange
{
    enum class Answer { Whole, Part, Unsatisfiable };
    Answer answer = Answer::Whole;
    // The part's first and last bytes, both included.
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

ByteRange byteRangeOf(std::string_view header, std::uint64_t size);

} // namespace archive
