// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ambaro/dispids.h"
#include "dispatch/boardcontrol.h"
#include "manualclock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ambaro::test {

// An event as the sink received it.
struct Event
{
    int dispid;
    std::vector<Variant> args;
    bool fromCallerThread;
    friend bool operator==(const Event &a, const Event &b)
    {
        return a.dispid == b.dispid && a.args == b.args;
    }
};

// An event in a line, for tables of expected sequences: "R2 1 9" (port,
// ABCD), "MF 31 5" (port, digit), "ID 1 1133224455", "LS 1 22" (port,
// logger status), "RS 1", "RE 1 0" (port, stop status), "AL 1 0 16 1",
// "ER 1 101".
std::string describe(const Event &event);
std::vector<std::string> describe(const std::vector<Event> &events);

// Builds a configuration from JSON text; fails the test when it is invalid.
LoadedConfig configFrom(const std::string &json);

// A control on a hand-driven clock that records every event it raises.
class ControlFixture : public ::testing::Test
{
public:
    void TearDown() override;

    // Creates the control; the default is one board and no generated traffic.
    void create(const std::string &json = R"({"traffic": {"callsPerMinute": 0}})");
    void create(LoadedConfig config);

    // Calls an operation with 16-bit numbers and strings as arguments.
    template <typename... Args> Variant call(int dispid, Args... args)
    {
        return control->invoke(dispid, {toVariant(args)...});
    }
    std::int16_t code(const Variant &result) const;
    std::int16_t get(int dispid);
    void enableDriver();

    // Lets model time pass and waits until its events are delivered.
    void advance(double seconds);
    std::vector<Event> takeEvents();

    // A fresh folder for files, removed after the test.
    std::filesystem::path folder();

    static Variant toVariant(int value) { return static_cast<std::int16_t>(value); }
    static Variant toVariant(const char16_t *text) { return std::u16string(text); }
    static Variant toVariant(std::u16string text) { return text; }
    static Variant toVariant(char *buffer)
    {
        return PointerInt{reinterpret_cast<std::intptr_t>(buffer)};
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<BoardControl> control;

private:
    std::mutex mutex_;
    std::vector<Event> events_;
    std::filesystem::path folder_;
};

} // namespace ambaro::test
