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

// What the readers of the capture formats are told that a file leaves open.
struct ReaderSettings
{
    // The e1-tracer's endpoint that carries network→PBX, the other one
    // carrying PBX→network: how the tracer was cabled to the trunk
    // (e1decode's --network, a capture board's "network").
    std::uint8_t tracerNetworkEndpoint = capture::kEndpointA;
};

} // namespace e1
