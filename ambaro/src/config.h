#pragma once

#include "ambaro/variant.h"
#include "answers.h"
#include "callplan.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ambaro {

inline constexpr int kMaxBoards = 6;

// The generated traffic, over all boards.
struct TrafficSettings
{
    double callsPerMinute = 6;
    double meanHoldSeconds = 40;
    double incomingShare = 0.6;
    double answeredShare = 0.8;
    double alarmsPerHour = 2;
    double errorsPerHour = 1;
    std::uint64_t seed = 1;
};

// Script steps.
struct SleepStep
{
    double seconds;
};
struct WaitStep
{
    enum class Until { Driver, Logger, Recording };
    Until until;
    int port = 0;
};
struct EventStep
{
    int dispid;
    std::vector<Variant> args;
};
struct CallScriptStep
{
    int port;
    CallSpec call;
};
using ScriptStep = std::variant<SleepStep, WaitStep, EventStep, CallScriptStep>;

struct Config
{
    int boards = 1;
    double speed = 1;
    TrafficSettings traffic;
    Answers answers;
    std::vector<ScriptStep> script;
};

// Reads a configuration from the text of its file; throws ConfigError.
Config parseConfig(std::string_view text);

} // namespace ambaro
