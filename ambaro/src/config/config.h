// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "config/answers.h"
#include "model/capture/capturesource.h"
#include "model/scriptplayer.h"
#include "model/traffic.h"

#include "e1/signalling/r2variants.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace ambaro {

// The configuration: the boards, the pace of model time, the generated
// traffic, the answers that replace the model's and the script. With
// captures, the boards are capture boards, one per capture, and there is no
// generated traffic.
struct Config
{
    int boards = 1;
    // The R2 variant the simulated boards speak; each capture board has its own.
    const e1::R2Variant *variant = &e1::kBrazil;
    std::vector<CaptureSource> captures;
    // Where the simulated boards write their first board's trunk as an
    // e1-tracer capture; empty for none.
    std::filesystem::path record;
    double speed = 1;
    TrafficSettings traffic;
    Answers answers;
    std::vector<ScriptStep> script;
};

// Reads a configuration from the text of its file; throws ConfigError, and
// only that: any other error while reading becomes one.
Config parseConfig(std::string_view text);

// As parseConfig, but an error it does not foresee escapes as it is, for the
// fuzz target to find.
Config readConfig(std::string_view text);

} // namespace ambaro
