#include "e1/signalling/alawtable.h"

#include "e1/spandsp.h"

namespace e1 {

const std::array<std::int16_t, 256> &aLawToLinearTable()
{
    static const std::array<std::int16_t, 256> table = [] {
        std::array<std::int16_t, 256> values{};
        for (int code = 0; code < 256; ++code)
            values[code] = alaw_to_linear(static_cast<std::uint8_t>(code));
        return values;
    }();
    return table;
}

} // namespace e1
