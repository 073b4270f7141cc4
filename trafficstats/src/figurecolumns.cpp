// SPDX-License-Identifier: Apache-2.0
#include "trafficstats/figurecolumns.h"

#include "callrecord/utctime.h"

#include <array>
#include <charconv>
#include <cmath>

namespace traffic {

namespace {

// Turns a row of figures into columns by way of one table, whose entries hold a name, a function
// that fetches the value and, for fractions, a number of decimals. roundedValue and valueText both
// call that function and then apply the decimals, one to a number and the other to text. A figure
// that a row lacks travels as a default FigureValue, for which valueText gives an empty string.
template <typename T> FigureValue optional(const std::optional<T> &value)
{
    if (!value)
        return {};
    // Integers of other widths become std::int64_t, the one integer type that roundedValue's and
    // valueText's readers expect.
    if constexpr (std::is_integral_v<T>)
        return static_cast<std::int64_t>(*value);
    else
        return *value;
}

FigureValue whole(std::int64_t value)
{
    return value;
}

// The outcome is a template argument, so each instance is a plain function that fits the table
// without a capture.
template <Outcome outcome> FigureValue outcomeCount(const FigureRow &row)
{
    return row.figures.outcomes[outcome];
}

// The functions capture nothing, which lets the whole table be a constant.
constexpr std::array kTable = {
    FigureColumn{
        "period",
        [](const FigureRow &r) { return FigureValue(calls::formatUtc(r.figures.period.start)); }},
    FigureColumn{"site", [](const FigureRow &r) { return FigureValue(r.site); }},
    FigureColumn{"trunk", [](const FigureRow &r) { return optional(r.trunk); }},
    FigureColumn{"channels", [](const FigureRow &r) { return whole(r.figures.channels); }},
    FigureColumn{"seizures", [](const FigureRow &r) { return whole(r.figures.seizures); }},
    FigureColumn{"answered", [](const FigureRow &r) { return whole(r.figures.answered()); }},
    FigureColumn{"asr", [](const FigureRow &r) { return optional(r.figures.asr()); }, 4},
    FigureColumn{"ner", [](const FigureRow &r) { return optional(r.figures.ner()); }, 4},
    FigureColumn{"acd", [](const FigureRow &r) { return optional(r.figures.acd()); }, 1},
    FigureColumn{"minutes",
                 [](const FigureRow &r) { return FigureValue(r.figures.conversation / 60); }, 2},
    FigureColumn{"erlangs", [](const FigureRow &r) { return FigureValue(r.figures.erlangs()); }, 3},
    FigureColumn{"peak", [](const FigureRow &r) { return optional(r.figures.peak); }},
    FigureColumn{"busy_hour",
                 [](const FigureRow &r) {
                     // No busy hour leaves this column and the next one empty together.
                     return r.figures.busyHour
                                ? FigureValue(calls::formatUtc(r.figures.busyHour->start))
                                : FigureValue();
                 }},
    FigureColumn{"busy_hour_erlangs",
                 [](const FigureRow &r) {
                     return r.figures.busyHour ? FigureValue(r.figures.busyHour->erlangs)
                                               : FigureValue();
                 },
                 3},
    FigureColumn{"blocking", [](const FigureRow &r) { return optional(r.figures.blocking()); }, 4},
    FigureColumn{"channels_1pct",
                 [](const FigureRow &r) { return optional(r.figures.channelsForBlocking(0.01)); }},
    FigureColumn{"channels_01pct",
                 [](const FigureRow &r) { return optional(r.figures.channelsForBlocking(0.001)); }},
    FigureColumn{"busy", outcomeCount<Outcome::Busy>},
    FigureColumn{"unallocated", outcomeCount<Outcome::Unallocated>},
    FigureColumn{"congestion", outcomeCount<Outcome::Congestion>},
    FigureColumn{"no_answer", outcomeCount<Outcome::NoAnswer>},
    FigureColumn{"abandoned", outcomeCount<Outcome::Abandoned>},
    FigureColumn{"collect_refused", outcomeCount<Outcome::CollectRefused>},
    FigureColumn{"other_b", outcomeCount<Outcome::OtherB>},
};

} // namespace

// Set at compile time, so code that runs during static initialisation can already read it.
constinit const std::span<const FigureColumn> kFigureColumns = kTable;

FigureValue roundedValue(const FigureColumn &column, const FigureRow &row)
{
    FigureValue value = column.get(row);
    if (auto *number = std::get_if<double>(&value)) {
        // With 4 decimals, 0.66667 becomes 6666.7, then 6667, then 0.6667. Whole numbers and text
        // pass through untouched.
        const double scale = std::pow(10.0, column.decimals);
        *number = std::round(*number * scale) / scale;
    }
    return value;
}

// Starts from the exact value, not from roundedValue's, so it is rounded once. Trailing zeros
// stay: 1.5 with 3 decimals is "1.500".
std::string valueText(const FigureColumn &column, const FigureRow &row)
{
    const FigureValue value = column.get(row);
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    if (const auto *real = std::get_if<double>(&value)) {
        // Whatever the locale, a point before the decimals.
        char text[64];
        const auto written = std::to_chars(text, text + sizeof text, *real,
                                           std::chars_format::fixed, column.decimals);
        // to_chars writes no terminating zero; its end pointer bounds the text.
        return std::string(text, written.ptr);
    }
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    return {};
}

} // namespace traffic
