// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

// The text the program prints instead of opening its window, for a command
// line that asks for its version or its usage; nothing for any other, which
// Qt and the window read.
std::optional<std::string> commandLineAnswer(const std::vector<std::string> &arguments);
