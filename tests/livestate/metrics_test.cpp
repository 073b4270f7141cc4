// SPDX-License-Identifier: Apache-2.0
#include "livestate/metrics.h"

#include <gtest/gtest.h>

namespace {

using livestate::Exposition;

// Checks the metrics text against the Prometheus exposition format, first with hand-made samples
// and then with those of a live trunk. An Exposition gathers samples by family as they are added,
// and text() writes them out at the end. The trunk test feeds line signals and an alarm into a
// Trunk, lets addTrunkMetrics turn its state into samples and looks for single lines, so that
// other families may be added without breaking it.
TEST(Exposition, WritesEachFamilyOnceBeforeItsSamples)
{
    Exposition metrics;
    metrics.add("e1logger_a_total", Exposition::Type::Counter, "A's.", {{"site", "Recife"}}, 3);
    metrics.add("e1logger_b", Exposition::Type::Gauge, "B.", {}, 0.5);
    // Added after e1logger_b, yet expected next to the Recife sample: a family's samples must
    // stand together under one header, whatever the order of the calls.
    metrics.add("e1logger_a_total", Exposition::Type::Counter, "A's.", {{"site", "Olinda"}}, 4);
    EXPECT_EQ(metrics.text(), "# HELP e1logger_a_total A's.\n"
                              "# TYPE e1logger_a_total counter\n"
                              "e1logger_a_total{site=\"Recife\"} 3\n"
                              "e1logger_a_total{site=\"Olinda\"} 4\n"
                              "# HELP e1logger_b B.\n"
                              "# TYPE e1logger_b gauge\n"
                              "e1logger_b 0.5\n");
}

TEST(Exposition, EscapesLabelValuesAndHelp)
{
    Exposition metrics;
    metrics.add("e1logger_x", Exposition::Type::Gauge, "back\\slash\nline",
                {{"site", "a\"b\\c\nd"}}, 1);
    EXPECT_EQ(metrics.text(), "# HELP e1logger_x back\\\\slash\\nline\n"
                              "# TYPE e1logger_x gauge\n"
                              "e1logger_x{site=\"a\\\"b\\\\c\\nd\"} 1\n");
}

TEST(TrunkMetrics, CountChannelsByStateAndSpansAlarms)
{
    livestate::Trunk trunk(4, "Placa 4");
    const calls::Time at = calls::seconds(1'800'000'000);
    // Channel 1 becomes seized and channel 2 blocked, which leaves 28 of the 30 channels free.
    trunk.lineSignal(at, 0, 1, 0b0001);
    trunk.lineSignal(at, 1, 2, 0b1101);
    trunk.alarm(at, 1, 128, true);
    Exposition metrics;
    livestate::addTrunkMetrics(metrics, trunk, {{"site", "Recife"}});
    const std::string text = metrics.text();
    EXPECT_NE(text.find("e1logger_channels{site=\"Recife\",trunk=\"4\",state=\"seized\"} 1\n"),
              std::string::npos);
    EXPECT_NE(text.find("e1logger_channels{site=\"Recife\",trunk=\"4\",state=\"blocked\"} 1\n"),
              std::string::npos);
    EXPECT_NE(text.find("e1logger_channels{site=\"Recife\",trunk=\"4\",state=\"free\"} 28\n"),
              std::string::npos);
    EXPECT_NE(
        text.find("e1logger_span_alarm{site=\"Recife\",trunk=\"4\",span=\"1\",kind=\"lof\"} 1\n"),
        std::string::npos);
    // An alarm that is off is written as 0 rather than left out, so its series exists before it
    // first goes on.
    EXPECT_NE(
        text.find("e1logger_span_alarm{site=\"Recife\",trunk=\"4\",span=\"2\",kind=\"los\"} 0\n"),
        std::string::npos);
    EXPECT_NE(text.find("# TYPE e1logger_calls_total counter\n"), std::string::npos);
}

} // namespace
