// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "trafficstats/figures.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace traffic {

// One line of figures: a trunk (or the sum of several) over a period.
struct FigureRow
{
    // Empty: every site summed.
    std::string site;
    // The board that taps the trunk; none: the site's trunks summed.
    std::optional<int> trunk;
    Figures figures;
};

// A figure's value: none, a whole number, a number or a text.
using FigureValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// One figure as a column of e1calls --stats' CSV and a member of
// /api/stats' JSON, under one name in both.
struct FigureColumn
{
    const char *name;
    FigureValue (*get)(const FigureRow &row);
    // A number's decimals, in the CSV and the JSON alike.
    int decimals = 0;
};

// The columns in their order: period (its start, UTC), site, trunk,
// channels, seizures, answered, asr and ner (fractions), acd (seconds),
// minutes (of conversation), erlangs, peak, busy_hour (its start, UTC),
// busy_hour_erlangs, blocking (a fraction), channels_1pct, channels_01pct,
// then each outcome but answered: busy, unallocated, congestion, no_answer,
// abandoned, collect_refused, other_b.
extern const std::span<const FigureColumn> kFigureColumns;

// A number rounded to the column's decimals; other values as they are.
FigureValue roundedValue(const FigureColumn &column, const FigureRow &row);
// The value as text: none is empty, a number has the column's decimals.
std::string valueText(const FigureColumn &column, const FigureRow &row);

} // namespace traffic
