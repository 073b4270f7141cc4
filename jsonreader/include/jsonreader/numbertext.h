// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace jsonreader {

// A number as messages show it: six significant digits, as printf's %g
// writes them in the C locale (0.05, 60000, 1e+06), whatever the program's
// locale.
std::string numberText(double value);

} // namespace jsonreader
