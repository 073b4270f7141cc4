// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "format/clock.h"
#include "telephony/ambaroDll.h"
#include "telephony/olecontrol.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// What the window takes from the machine it runs on: the telephony control
// and DLL, the clock, its folders and the desktop. Tests supply their own.
struct Host
{
    DispatchFactory createControl;
    AmbaroDll dll;
    std::function<TimePoint()> now;
    // Where logs and recordings go and Leiame.txt is asked for: the
    // executable's folder, or the user's data folder for an installed program.
    std::filesystem::path programFolder;
    // The window's settings, e1logger.conf, when there is one.
    std::optional<std::filesystem::path> settingsFile;
    // What the call browser remembers (its size, columns, last filter).
    std::filesystem::path browserStateFile;
    // The machine's name: the site the calls are kept under by default.
    std::string hostName = "e1logger";
    // The root the program-files folders are looked for under.
    std::filesystem::path driveRoot;
    // Opens a document with the desktop's default program for its type.
    std::function<void(const std::filesystem::path &)> openDocument;
    // Ends the program, whatever its windows say.
    std::function<void()> endProgram;

    static Host system();
};
