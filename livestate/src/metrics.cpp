// SPDX-License-Identifier: Apache-2.0
#include "livestate/metrics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace livestate {

namespace {

// Writes a trunk's state as Prometheus metrics. addTrunkMetrics() reads the spans, channels and
// call counts and passes each figure to Exposition::add(), which formats the sample at once and
// files it under its family; text() later joins the families in the order they first came. Label
// values and HELP texts are escaped on the way, but family and label names are written as given,
// so callers must pass valid ones.
std::string escaped(std::string_view value)
{
    std::string out;
    for (const char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// A HELP text stands without quotes, so a double quote stays as it is. A raw line break would end
// the comment line and leave the rest to be read as a sample.
std::string helpEscaped(std::string_view help)
{
    std::string out;
    for (const char c : help) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string valueText(double value)
{
    // NaN and the infinities are spelled out because printf's own "nan" and "inf" are not the
    // format's spellings.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    char buffer[32];
    // 17 significant digits bring back the same double when read: 300 is written as 300, 0.1 as
    // 0.10000000000000001. The longest result has 24 characters, which the buffer holds.
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Takes the labels by value and returns the longer list, so one base such as ofTrunk can serve
// many samples unchanged.
Labels with(Labels labels, std::string name, std::string value)
{
    labels.emplace_back(std::move(name), std::move(value));
    return labels;
}

} // namespace

void Exposition::add(std::string_view family, Type type, std::string_view help,
                     const Labels &labels, double value, std::string_view suffix)
{
    auto found = std::find_if(families_.begin(), families_.end(),
                              [&](const Family &f) { return f.name == family; });
    if (found == families_.end()) {
        // Type and help are kept from the first sample of a family; those passed with later ones
        // are ignored.
        families_.push_back({std::string(family), type, std::string(help), {}});
        // push_back may move the families to new storage, so the iterator is taken anew.
        found = std::prev(families_.end());
    }
    // The suffix goes into the sample's name only: family x with suffix _sum is written as x_sum
    // but listed under x.
    std::string sample = std::string(family) + std::string(suffix);
    if (!labels.empty()) {
        sample += '{';
        for (std::size_t i = 0; i < labels.size(); ++i)
            sample += (i ? "," : "") + labels[i].first + "=\"" + escaped(labels[i].second) + '"';
        sample += '}';
    }
    found->samples.push_back(sample + ' ' + valueText(value) + '\n');
}

std::string Exposition::text() const
{
    std::string out;
    for (const Family &family : families_) {
        out += "# HELP " + family.name + ' ' + helpEscaped(family.help) + '\n';
        out += "# TYPE " + family.name +
               (family.type == Type::Counter     ? " counter\n"
                : family.type == Type::Histogram ? " histogram\n"
                                                 : " gauge\n");
        for (const std::string &sample : family.samples)
            out += sample;
    }
    return out;
}

void addTrunkMetrics(Exposition &metrics, const Trunk &trunk, const Labels &labels)
{
    using Type = Exposition::Type;
    const Labels ofTrunk = with(labels, "trunk", std::to_string(trunk.number()));
    for (int s = 1; s <= kSpans; ++s) {
        const Span &span = trunk.span(s);
        const Labels ofSpan = with(ofTrunk, "span", std::to_string(s));
        // Every kind gets a sample, so an alarm that ends shows as 0 instead of vanishing.
        for (const AlarmKind kind : kAlarmKinds)
            metrics.add("e1logger_span_alarm", Type::Gauge,
                        "Whether the span is in the alarm (1) or not (0), by kind.",
                        with(ofSpan, "kind", std::string(alarmName(kind))),
                        span.alarms.has(kind) ? 1 : 0);
        // These totals go on growing when finished quarters are taken away, as a counter must.
        // Seconds still held in doubt are not in them yet.
        const ErrorCounts &totals = span.seconds.totals();
        metrics.add("e1logger_span_crc4_errors_total", Type::Counter,
                    "CRC-4 errored blocks (submultiframes) heard on the span.", ofSpan,
                    static_cast<double>(totals.crcErrors));
        metrics.add("e1logger_span_slips_total", Type::Counter, "Slips heard on the span.", ofSpan,
                    static_cast<double>(totals.slips));
        metrics.add("e1logger_span_errored_seconds_total", Type::Counter,
                    "G.826 errored seconds of the span, in available time.", ofSpan,
                    static_cast<double>(totals.erroredSeconds));
        metrics.add("e1logger_span_severely_errored_seconds_total", Type::Counter,
                    "G.826 severely errored seconds of the span, in available time.", ofSpan,
                    static_cast<double>(totals.severelyErroredSeconds));
        metrics.add("e1logger_span_unavailable_seconds_total", Type::Counter,
                    "G.826 unavailable seconds of the span.", ofSpan,
                    static_cast<double>(totals.unavailableSeconds));
        metrics.add("e1logger_span_unavailable", Type::Gauge,
                    "Whether the span is in unavailable time (1) or not (0).", ofSpan,
                    span.seconds.unavailable() ? 1 : 0);
    }
    // The enum's value is the index, so a new ChannelState needs a larger array here; otherwise
    // the count below would go past its end.
    std::array<int, 7> byState{};
    for (int c = 1; c <= kChannels; ++c)
        ++byState[static_cast<std::size_t>(trunk.channel(c).state)];
    // States that no channel is in are written too, with 0.
    for (std::size_t state = 0; state < byState.size(); ++state)
        metrics.add(
            "e1logger_channels", Type::Gauge, "The trunk's channels in each state.",
            with(ofTrunk, "state", std::string(stateName(static_cast<ChannelState>(state)))),
            byState[state]);
    metrics.add("e1logger_calls_total", Type::Counter, "Calls that ended on the trunk.", ofTrunk,
                static_cast<double>(trunk.callsEnded()));
    metrics.add("e1logger_calls_answered_total", Type::Counter,
                "Calls that ended on the trunk after an answer.", ofTrunk,
                static_cast<double>(trunk.callsAnswered()));
    metrics.add("e1logger_trunk_last_heard_timestamp_seconds", Type::Gauge,
                "When the trunk's board or capture was last heard, in seconds since 1970.", ofTrunk,
                calls::inSeconds(trunk.lastHeard()));
}

} // namespace livestate
