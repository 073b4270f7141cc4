// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "livestate/trunk.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace livestate {

using Labels = std::vector<std::pair<std::string, std::string>>;

// Metrics in Prometheus' text format (version 0.0.4): each family's HELP
// and TYPE once, before its samples, families in the order first given;
// label values escaped as the format says.
class Exposition final
{
public:
    enum class Type { Counter, Gauge, Histogram };

    // A sample of the family; `suffix` names a histogram's _bucket, _sum
    // and _count samples.
    void add(std::string_view family, Type type, std::string_view help, const Labels &labels,
             double value, std::string_view suffix = {});
    std::string text() const;

private:
    struct Family
    {
        std::string name;
        Type type;
        std::string help;
        std::vector<std::string> samples;
    };
    std::vector<Family> families_;
};

// A trunk's figures, labelled `trunk` with its number (a program's few
// trunks: a bounded label) beside `labels`: each span's alarms (1 or 0 by
// kind), CRC-4 errors, slips and G.826 seconds as counters, its channels
// by state, and its calls ended and answered.
void addTrunkMetrics(Exposition &metrics, const Trunk &trunk, const Labels &labels = {});

} // namespace livestate
