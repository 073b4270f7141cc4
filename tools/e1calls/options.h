// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callquery.h"
#include "optiontable/optiontable.h"
#include "trafficstats/figures.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e1calls {

struct Options
{
    enum class Mode { Search, Verify, Check, Stats, Help, Version };
    Mode mode = Mode::Search;
    // Else the window's store.
    std::optional<std::filesystem::path> store;
    // Else the store's folder when --store names it, the window's data
    // folder when it does not.
    std::optional<std::filesystem::path> recordings;
    calls::CallFilter filter;
    // Else every matching call.
    std::optional<std::int64_t> limit;
    // With --stats: the periods, and the board whose trunk (else every
    // trunk).
    traffic::PeriodLength by = traffic::PeriodLength::Day;
    std::optional<int> trunk;
    // --from and --to as given: with --stats a date is a local day.
    std::optional<std::string> from;
    std::optional<std::string> to;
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
