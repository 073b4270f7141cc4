// SPDX-License-Identifier: Apache-2.0
#include "trafficstats/slotcoding.h"

#include <cstdint>

namespace traffic {

namespace {

// Unsigned LEB128: seven bits a byte, the low ones first.
void putNumber(std::string &bytes, std::uint64_t value)
{
    // Runs once even for 0, which takes one byte.
    do {
        const auto low = static_cast<unsigned char>(value & 0x7f);
        value >>= 7;
        // The high bit says that more bytes follow: 300 becomes 0xAC, 0x02.
        bytes.push_back(static_cast<char>(value != 0 ? low | 0x80 : low));
    } while (value != 0);
}

// Takes numbers written by putNumber off the front of the bytes, one after another. It holds only
// a view, so the bytes must outlive it.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool atEnd() const { return next_ == bytes_.size(); }
    std::optional<std::uint64_t> number()
    {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64 && next_ < bytes_.size(); shift += 7) {
            const auto byte = static_cast<unsigned char>(bytes_[next_++]);
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
        // The bytes ended within a number, or ten of them went by without a last one.
        return std::nullopt;
    }

private:
    std::string_view bytes_;
    std::size_t next_ = 0;
};

} // namespace

// The counters that are not zero, each as its place and its value, in
// increasing order of place.
std::string encodeCounters(const SlotTraffic &traffic)
{
    std::string bytes;
    for (std::size_t i = 0; i < traffic.counts.size(); ++i) {
        // A place left out reads back as 0, as decodeCounters starts from zeroed counters.
        if (traffic.counts[i] <= 0)
            continue;
        putNumber(bytes, i);
        putNumber(bytes, static_cast<std::uint64_t>(traffic.counts[i]));
    }
    return bytes;
}

// The peak is not among the bytes; the caller supplies it. No bytes at all are a valid coding, of
// counters that are all zero.
std::optional<SlotTraffic> decodeCounters(std::string_view bytes, int peak)
{
    SlotTraffic traffic;
    traffic.peak = peak;
    Reader reader(bytes);
    std::optional<std::uint64_t> last;
    while (!reader.atEnd()) {
        const auto place = reader.number();
        const auto value = reader.number();
        // The place is checked before it is used as an index. Demanding increasing places also
        // refuses a repeated one, and a place without its value fails as the second number is
        // missing.
        if (!place || !value || *place >= traffic.counts.size() || (last && *place <= *last) ||
            *value > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        traffic.counts[*place] = static_cast<std::int64_t>(*value);
        last = place;
    }
    return traffic;
}

// Runs of seconds with the same count, each as its length and its count,
// from the quarter hour's first second to its last.
std::string encodeProfile(const SlotProfile &profile)
{
    std::string bytes;
    int from = 0;
    // Goes one past the last second to close the final run; the bound is tested first, so that
    // second is never looked up. A quarter hour without calls is one run, 900 and 0, in three
    // bytes.
    for (int second = 1; second <= kSlotSeconds; ++second) {
        if (second < kSlotSeconds && profile.at(second) == profile.at(from))
            continue;
        putNumber(bytes, static_cast<std::uint64_t>(second - from));
        putNumber(bytes, static_cast<std::uint64_t>(profile.at(from)));
        from = second;
    }
    return bytes;
}

std::optional<SlotProfile> decodeProfile(std::string_view bytes)
{
    SlotProfile profile;
    Reader reader(bytes);
    int second = 0;
    while (!reader.atEnd()) {
        const auto length = reader.number();
        const auto count = reader.number();
        // A run may not be empty or reach past the quarter hour, and its count must fit the
        // profile's 16 bits. The length is checked before it is narrowed to int.
        if (!length || !count || *length == 0 ||
            *length > static_cast<std::uint64_t>(kSlotSeconds - second) || *count > 0xffff)
            return std::nullopt;
        const int end = second + static_cast<int>(*length);
        // The profile starts at zero and runs do not overlap, so adding the count sets it.
        profile.hold(second, end, static_cast<int>(*count));
        second = end;
    }
    // The runs must fill the quarter hour exactly, so empty bytes are refused here, unlike for the
    // counters.
    if (second != kSlotSeconds)
        return std::nullopt;
    return profile;
}

} // namespace traffic
