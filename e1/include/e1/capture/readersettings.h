// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

namespace e1 {

// The e1-tracer sends each direction of the trunk on a USB endpoint of its
// own, and tags each chunk of its captures with it.
namespace capture {
inline constexpr std::uint8_t kEndpointA = 0x81;
inline constexpr std::uint8_t kEndpointB = 0x82;
} // namespace capture

} // namespace e1
