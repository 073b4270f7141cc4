// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>

namespace calls::detail {

// The SHA-256 of what is left to read from a file descriptor, in lowercase
// hex; errno is set and nothing is returned when a read fails.
std::optional<std::string> sha256OfDescriptor(int fd);

} // namespace calls::detail
