#pragma once

#include "format/clock.h"
#include "telephony/ambaroDll.h"
#include "telephony/olecontrol.h"

#include <filesystem>
#include <functional>

// What the window takes from the machine it runs on: the telephony control
// and DLL, the clock, its folders and the desktop. Tests supply their own.
struct Host
{
    DispatchFactory createControl;
    AmbaroDll dll;
    std::function<TimePoint()> now;
    // The folder of the executable: logs, recordings and Leiame.txt.
    std::filesystem::path programFolder;
    // The root the program-files folders are looked for under.
    std::filesystem::path driveRoot;
    // Opens a document with the desktop's default program for its type.
    std::function<void(const std::filesystem::path &)> openDocument;
    // Ends the program, whatever its windows say.
    std::function<void()> endProgram;

    static Host system();
};
