#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>

// The folder of the hour a call began in, named with the two-digit hour,
// inside the program's folder.
std::filesystem::path hourFolder(const std::filesystem::path &programFolder, const std::tm &time);

// The recording of a call: <hour>/GLogger<port, at least two digits>-
// <yyyymmdd>_<hhmmss>.wav inside the program's folder. Copies 2 and up, for
// calls that would take a name already used, end in -<copy>.wav.
std::filesystem::path recordingPath(const std::filesystem::path &programFolder, std::int32_t port,
                                    const std::tm &time, int copy = 1);
