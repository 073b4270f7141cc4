// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>
#include <vector>

class LogPane;

// A pane's lines as the bytes it holds.
std::vector<std::string> paneLines(const LogPane &pane);
// Text as the panes hold it: UTF-8 in the tests, Windows-1252 in the panes.
std::string cp(std::string_view utf8);
// The lines with their time prefix removed.
std::vector<std::string> withoutTime(const std::vector<std::string> &lines);
