// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callquery.h"
#include "optiontable/optiontable.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e1calls {

struct Options
{
    enum class Mode { Search, Verify, Check, Alarms, ErrorCounts, Help, Version };
    Mode mode = Mode::Search;
    // Else the window's store.
    std::optional<std::filesystem::path> store;
    // Else the store's folder when --store names it, the window's data
    // folder when it does not.
    std::optional<std::filesystem::path> recordings;
    calls::CallFilter filter;
    // Else every matching call.
    std::optional<std::int64_t> limit;
    // With --alarms and --error-counts: that trunk's only (its board; 0 a
    // capture's).
    std::optional<int> trunk;
};

using ParsedOptions = optiontable::Parsed<Options>;

ParsedOptions parseOptions(const std::vector<std::string> &arguments);

// A time as the store writes it (2026-12-14T09:31:05Z, with or without
// milliseconds), or a date, 2026-12-14, meaning its first moment.
std::optional<calls::Time> parseTimeArgument(std::string_view text);

std::string usage();

// Every option, as the parser reads it and usage() lists it.
std::vector<optiontable::Listing> optionListings();

} // namespace e1calls
