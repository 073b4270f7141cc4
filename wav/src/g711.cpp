#include "wav/g711.h"

namespace wav {

namespace {
// The segment whose end is the first at or above value; 8 when above all.
template <int N> int segment(int value, const int (&ends)[N])
{
    for (int i = 0; i < N; ++i) {
        if (value <= ends[i])
            return i;
    }
    return N;
}
} // namespace

std::uint8_t aLawFromLinear(std::int16_t sample)
{
    static constexpr int kEnds[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    int value = sample >> 3; // A-law codes 13-bit samples
    int mask = 0xD5;         // even bits inverted, sign bit set for positive values
    if (value < 0) {
        mask = 0x55;
        value = -value - 1;
    }
    const int seg = segment(value, kEnds);
    if (seg >= 8)
        return static_cast<std::uint8_t>(0x7F ^ mask);
    const int mantissa = (seg < 2 ? value >> 1 : value >> seg) & 0x0F;
    return static_cast<std::uint8_t>(((seg << 4) | mantissa) ^ mask);
}

std::uint8_t muLawFromLinear(std::int16_t sample)
{
    static constexpr int kEnds[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
    constexpr int kClip = 8159; // largest 14-bit magnitude before the bias
    constexpr int kBias = 0x84 >> 2;
    int value = sample >> 2; // µ-law codes 14-bit samples
    int mask = 0xFF;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    }
    if (value > kClip)
        value = kClip;
    value += kBias;
    const int seg = segment(value, kEnds);
    if (seg >= 8)
        return static_cast<std::uint8_t>(0x7F ^ mask);
    return static_cast<std::uint8_t>(((seg << 4) | ((value >> (seg + 1)) & 0x0F)) ^ mask);
}

} // namespace wav
