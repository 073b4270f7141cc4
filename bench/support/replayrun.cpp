// SPDX-License-Identifier: Apache-2.0
#include "replayrun.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

namespace bench {

// Turns a benchmark's command line into a checked run, then into the board library's
// configuration. parse() checks the numbers before it reads the capture; configure() lists that
// one capture once for each board.
std::optional<ReplayRun> ReplayRun::parse(int argc, char **argv)
{
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " CAPTURE.e1cap [speed=50] [boards=6]\n";
        return std::nullopt;
    }
    ReplayRun run;
    // Absolute, so that the path configure() writes holds in another working directory.
    run.capture = std::filesystem::absolute(argv[1]);
    run.speed = argc > 2 ? std::atof(argv[2]) : run.speed;
    run.boards = argc > 3 ? std::atoi(argv[3]) : run.boards;
    // Text that is no number reads as 0, and so is refused here too.
    if (run.speed <= 0 || run.boards < 1 || run.boards > 6) {
        std::cerr << "speed above 0, 1 to 6 boards\n";
        return std::nullopt;
    }
    auto times = CaptureTimes::read(run.capture);
    if (!times)
        return std::nullopt;
    run.times = std::move(*times);
    return run;
}

void ReplayRun::configure(const std::filesystem::path &folder) const
{
    std::string captures;
    for (int board = 0; board < boards; ++board)
        captures += std::string(board ? ", " : "") + R"({"file": ")" + capture.string() + "\"}";
    // The temporary stream closes with this statement, so the file is complete before the
    // environment names it.
    std::ofstream(folder / "ambaro.json")
        << R"({"speed": )" << speed << R"(, "captures": [)" << captures << "]}";
    ::setenv("AMBARO_CONFIG", (folder / "ambaro.json").c_str(), 1);
}

} // namespace bench
