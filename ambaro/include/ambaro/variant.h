// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace ambaro {

// A buffer's address handed to the control. It is pointer-sized so that it
// holds any address of the process.
struct PointerInt
{
    std::intptr_t value = 0;
    friend bool operator==(const PointerInt &, const PointerInt &) = default;
};

// The argument and result type of dispatch calls: empty, a 16-bit or 32-bit
// signed integer, a buffer address, or a wide (UTF-16) string.
using Variant =
    std::variant<std::monostate, std::int16_t, std::int32_t, PointerInt, std::u16string>;

} // namespace ambaro
