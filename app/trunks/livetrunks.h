// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "livestate/trunk.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// The boards' trunks right now, one livestate::Trunk a board, fed by the
// window's handlers with the control's events as they come, at the
// system's time. A port is a channel of its board heard in one direction:
// positions 1 to 30 the network's (span 1), 31 to 60 the PBX's (span 2).
// UI thread only.
class LiveTrunks final
{
public:
    struct Reports
    {
        std::function<void(const livestate::AlarmInterval &)> alarm;
        std::function<void(const livestate::ErrorCounts &)> quarter;
        // A board is heard for the first time in this run.
        std::function<void(int board, calls::Time at)> firstHeard;
    };

    explicit LiveTrunks(Reports reports = {}) : reports_(std::move(reports)) {}

    void lineSignal(std::int32_t port, int abcd, calls::Time at);
    void digit(std::int32_t port, int digit, calls::Time at);
    void callerId(std::int32_t port, const std::string &number, calls::Time at);
    void loggerStatus(std::int32_t port, int status, calls::Time at);
    // The call's numbers, at its B signal or line ready; its direction at
    // line ready (else the side that seized it).
    void callIdentified(std::int32_t port, std::optional<bool> incoming,
                        const std::string &callingNumber, const std::string &dialledNumber,
                        calls::Time at);
    // OnE1Alarm: E1Id 1 is the board's second span, any other its first;
    // code 256 is CRC-4 errors, their count as the data.
    void alarm(int card, int e1Id, int code, int data, calls::Time at);
    void tick(calls::Time now);
    // The boards stopped: each trunk's last quarter is counted, and the
    // trunks are forgotten; they come again when heard again.
    void boardsStopped(calls::Time now);

    // Each trunk's changes since the last call, as livestate::trunkJson
    // tells them, for the archive's live view.
    void changes(calls::Time now, const std::function<void(const nlohmann::json &)> &take);

    const std::map<int, livestate::Trunk> &trunks() const { return trunks_; }
    // The newest change of any trunk, or of the trunks' set.
    std::uint64_t version() const { return version_; }

private:
    livestate::Trunk &trunk(int board, calls::Time at);
    // The board, side and channel of a port; none for a port no board has.
    struct Place
    {
        int board;
        int side;
        int channel;
    };
    static std::optional<Place> placeOf(std::int32_t port);
    void changed();

    Reports reports_;
    std::map<int, livestate::Trunk> trunks_;
    std::uint64_t version_ = 0;
    // The version of each trunk that changes() told last.
    std::map<int, std::uint64_t> told_;
};
