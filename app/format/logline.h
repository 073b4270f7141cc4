// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How a pane labels the port of a line: "(Porta " in the status and
// incoming-calls panes, "(nPort " in the outgoing-calls pane.
enum class PortLabel { Porta, NPort };

// "<time>" then, for a positive port, the port label, the port and ") ",
// then the text.
std::string logLine(std::string_view timeText, std::int32_t port, PortLabel label,
                    std::string_view text);

// True when the channel filter holds nothing but characters of code 32 and
// below: no filter is set.
bool isBlankFilter(std::string_view filter);

// The strict integer conversion of the channel filter: leading blanks, an
// optional sign, then decimal digits or "$", "x", "X", "0x", "0X" and
// hexadecimal digits, and nothing after. Decimal values must fit 32 signed
// bits; hexadecimal ones may use all 32 bits and are read as signed.
std::optional<std::int32_t> strictInteger(std::string_view text);

// A filter N shows the lines of ports N and N + 30: both directions of a
// board's channel.
bool filterShows(std::int32_t filter, std::int32_t port);
