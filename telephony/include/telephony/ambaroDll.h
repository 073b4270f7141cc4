// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The two functions of the Ambaro DLL, linked when the program loads. Each
// writes the port's text into a buffer of kDllTextBufferSize bytes.
extern "C" {
std::int32_t mr_GetE1Number(std::int32_t Port, char *Buffer);
std::int32_t mr_GetCallerId(std::int32_t Port, char *Buffer);
}

inline constexpr std::size_t kDllTextBufferSize = 257;

// The DLL as the window reaches it; tests put scripted functions in place.
struct AmbaroDll
{
    using Function = std::function<std::int32_t(std::int32_t Port, char *Buffer)>;

    Function GetE1Number = mr_GetE1Number;
    Function GetCallerId = mr_GetCallerId;
};
