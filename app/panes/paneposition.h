// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <compare>
#include <cstddef>

// A place between two characters of a pane: a line and a column in it. Every
// byte of a line is one character.
struct PanePosition
{
    std::size_t line;
    std::size_t column;
    auto operator<=>(const PanePosition &) const = default;
};
