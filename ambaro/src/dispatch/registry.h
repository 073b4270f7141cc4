// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string_view>

namespace ambaro {

class BoardControl;

// The process's boards, as the DLL functions see them: those of the most
// recently created control that still exists.
namespace registry {
void add(BoardControl *control);
// Once it returns, the DLL functions no longer reach the control.
void remove(BoardControl *control);
// Calls the current control's readCall, or returns code::NoControl.
std::int32_t readCall(std::string_view function, std::int32_t port, char *buffer);
} // namespace registry

} // namespace ambaro
