// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Whether each recording of a replay holds its call. The window names a
// port's recordings GLogger<port>-<yyyymmdd>_<hhmmss>[-N].wav, so in the
// order of their names and copies they are the port's answered calls in
// order; each should last as long as its call from line ready to line off.
class RecordingCheck
{
public:
    // A logger status the window handled, at its time in the capture.
    void status(int port, int status, double captureSeconds);
    void stopped(int stopStatus) { ++stops_[stopStatus]; }
    void error(int code) { ++errors_[code]; }

    // What the recordings under folder hold, against the calls' spans.
    std::string report(const std::filesystem::path &folder) const;

private:
    std::map<int, std::optional<double>> answered_; // per port: line ready
    std::map<int, std::vector<double>> spans_;      // per port: answered calls
    std::map<int, int> stops_;                      // per stop status
    std::map<int, int> errors_;                     // per library error
};

} // namespace bench
