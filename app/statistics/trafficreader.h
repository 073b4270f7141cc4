// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callstore.h"
#include "trafficstats/figures.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What the window asks for: the figures of one trunk, or of every trunk
// summed, from `from` to before `to`, by `by`, in the viewer's zone.
struct TrafficRequest
{
    calls::Time from = 0;
    calls::Time to = 0;
    traffic::PeriodLength by = traffic::PeriodLength::Day;
    // None: every trunk of the store summed.
    std::optional<calls::TrafficTrunk> trunk;
};

// What it reads: the store's trunks, the figures by the period asked, and
// by hour and by day for the charts.
struct TrafficAnswer
{
    std::vector<calls::TrafficTrunk> trunks;
    std::vector<traffic::Figures> periods;
    std::vector<traffic::Figures> hours;
    std::vector<traffic::Figures> days;
    // Empty when the figures were read.
    std::string error;
};

// Reads the figures on a thread of its own, over its own read-only
// connection, so that the window never waits for the store; only the newest
// request waits.
class TrafficReader final
{
public:
    // Called on the reader's thread with the ticket the figures were asked with.
    using Delivery = std::function<void(std::uint64_t ticket, TrafficAnswer answer)>;

    TrafficReader(std::filesystem::path store, Delivery deliver);
    ~TrafficReader();
    TrafficReader(const TrafficReader &) = delete;
    TrafficReader &operator=(const TrafficReader &) = delete;

    void read(std::uint64_t ticket, TrafficRequest request);

private:
    void run();
    TrafficAnswer answer(const TrafficRequest &request);

    const std::filesystem::path file_;
    const Delivery deliver_;
    std::optional<calls::CallStore> store_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::pair<std::uint64_t, TrafficRequest>> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

// The figures of the trunks read (the one asked, or all of them summed)
// over periods, each trunk's read in the variants of its calls.
std::vector<traffic::Figures> figuresOfRequest(const std::vector<calls::TrunkSlots> &trunks,
                                               const std::vector<traffic::Period> &periods);
