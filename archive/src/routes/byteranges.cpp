// SPDX-License-Identifier: Apache-2.0
#include "routes/byteranges.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace archive {

namespace {

// Reads a Range header against a file's size and settles on one answer: the whole file, one span
// of bytes, or none that can be served. The header is split at commas, and each piece is trimmed,
// then read as a range whose numbers must be plain digits. A piece that cannot be read voids the
// whole header; one beyond the file's end stands only until a later piece that the file holds.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Digits only, within 64 bits.
std::optional<std::uint64_t> position(std::string_view text)
{
    std::uint64_t value = 0;
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// One range-spec: first-last, first- or -suffix. Nothing when it cannot
// be read; `answer` Unsatisfiable when the file holds none of it.
std::optional<ByteRange> rangeSpec(std::string_view spec, std::uint64_t size)
{
    const auto dash = spec.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view before = spec.substr(0, dash);
    const std::string_view after = spec.substr(dash + 1);
    ByteRange range{ByteRange::Answer::Part, 0, 0};
    if (before.empty()) {
        const auto suffix = position(after);
        if (!suffix)
            return std::nullopt;
        if (*suffix == 0 || size == 0)
            return ByteRange{ByteRange::Answer::Unsatisfiable, 0, 0};
        // Of 2000 bytes, -500 gives 1500 to 1999. A suffix longer than the file, such as -5000, is
        // cut to its size and starts at 0.
        range.first = size - std::min(*suffix, size);
        range.last = size - 1;
        return range;
    }
    const auto first = position(before);
    // An open end counts as the largest offset and is cut to the file's last byte below: of 2000
    // bytes, 1500- gives 1500 to 1999.
    const auto last = after.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : position(after);
    if (!first || !last || *last < *first)
        return std::nullopt;
    // Past this check the size is at least 1, so size - 1 below cannot wrap.
    if (*first >= size)
        return ByteRange{ByteRange::Answer::Unsatisfiable, 0, 0};
    range.first = *first;
    range.last = std::min(*last, size - 1);
    return range;
}

} // namespace

ByteRange byteRangeOf(std::string_view header, std::uint64_t size)
{
    constexpr std::string_view unit = "bytes=";
    header = trimmed(header);
    if (header.substr(0, unit.size()) != unit)
        return {};
    const std::string_view specs = header.substr(unit.size());
    std::optional<ByteRange> chosen;
    for (std::size_t at = 0; at <= specs.size();) {
        const std::size_t comma = std::min(specs.find(',', at), specs.size());
        const std::string_view spec = trimmed(specs.substr(at, comma - at));
        // After the last piece this is one past the end, which ends the loop.
        at = comma + 1;
        if (spec.empty())
            continue;
        const auto range = rangeSpec(spec, size);
        if (!range)
            return {};
        if (!chosen || (chosen->answer == ByteRange::Answer::Unsatisfiable &&
                        range->answer == ByteRange::Answer::Part))
            chosen = range;
    }
    return chosen.value_or(ByteRange{});
}

} // namespace archive
