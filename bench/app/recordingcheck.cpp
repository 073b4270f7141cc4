// SPDX-License-Identifier: Apache-2.0
#include "recordingcheck.h"

#include "wavreader.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <tuple>

namespace bench {

namespace {

// Checks the WAV files of a replay against the lengths of the calls they should hold. status()
// turns each pair of line ready and line off into a span for its port, and report() finds the
// files by name, sorts them and compares the first file with the first span, the second with the
// second and so on. A file missing in the middle therefore shifts all later pairs of its port.
// Nothing here locks, so the calls must not overlap, and report() sees only what was noted before
// it.
constexpr int kLineReady = 22;
constexpr int kLineOff = 23;
constexpr double kTolerance = 0.2; // seconds

struct Recording
{
    std::string stamp; // yyyymmdd_hhmmss
    int copy;
    std::filesystem::path path;
};

// Each port's recordings under folder, in the order they were made.
std::map<int, std::vector<Recording>> recordingsByPort(const std::filesystem::path &folder)
{
    static const std::regex name(R"(GLogger(\d+)-(\d{8}_\d{6})(?:-(\d+))?\.wav)");
    std::map<int, std::vector<Recording>> ports;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        std::smatch parts;
        if (!std::regex_match(file, parts, name))
            continue;
        // GLogger7-yyyymmdd_hhmmss-2.wav goes to port 7 as copy 2. A name without the last number
        // is copy 1 and so sorts before it.
        ports[std::stoi(parts[1])].push_back(
            {parts[2], parts[3].matched ? std::stoi(parts[3]) : 1, entry.path()});
    }
    for (auto &[port, recordings] : ports)
        std::ranges::sort(recordings, {},
                          [](const Recording &r) { return std::tie(r.stamp, r.copy); });
    return ports;
}

// Gives the count first and then the value: three stops with status 5 and one with status 8 read 3
// × 5, 1 × 8.
std::string counts(const std::map<int, int> &byValue)
{
    if (byValue.empty())
        return "none";
    std::ostringstream text;
    for (const auto &[value, count] : byValue)
        text << (text.tellp() > 0 ? ", " : "") << count << " × " << value;
    return text.str();
}

} // namespace

void RecordingCheck::status(int port, int status, double captureSeconds)
{
    if (status == kLineReady)
        answered_[port] = captureSeconds;
    // Ready at 12.0 and off at 42.5 give a span of 30.5 seconds. The reset makes a second line off
    // add nothing, and a line off without a line ready is passed over; a repeated line ready moves
    // the start.
    if (status == kLineOff && answered_[port]) {
        spans_[port].push_back(captureSeconds - *answered_[port]);
        answered_[port].reset();
    }
}

std::string RecordingCheck::report(const std::filesystem::path &folder) const
{
    std::size_t files = 0, empty = 0, within = 0, compared = 0, callsWithout = 0, extra = 0;
    double bytes = 0, worst = 0;
    const auto recordings = recordingsByPort(folder);
    // A separate pass, because a port with calls but no files does not appear in recordings. Five
    // spans and three files give two calls without a file; the comparison comes first because the
    // unsigned difference would wrap below zero.
    for (const auto &[port, spans] : spans_) {
        const auto found = recordings.find(port);
        const std::size_t made = found == recordings.end() ? 0 : found->second.size();
        callsWithout += spans.size() > made ? spans.size() - made : 0;
    }
    for (const auto &[port, made] : recordings) {
        const auto found = spans_.find(port);
        const std::vector<double> none;
        const std::vector<double> &spans = found == spans_.end() ? none : found->second;
        extra += made.size() > spans.size() ? made.size() - spans.size() : 0;
        for (std::size_t i = 0; i < made.size(); ++i) {
            const wav::test::WavFile wav = wav::test::readWav(made[i].path);
            ++files;
            bytes += static_cast<double>(wav.fileSize);
            empty += wav.dataSize == 0 ? 1 : 0;
            // A file with no span to compare still counts in the files, the bytes and the empty
            // ones.
            if (i >= spans.size())
                continue;
            const double off = std::abs(wav.seconds() - spans[i]);
            ++compared;
            within += off <= kTolerance ? 1 : 0;
            worst = std::max(worst, off);
        }
    }
    std::ostringstream text;
    text << "recordings: " << files << " files, " << bytes / 1e6 << " MB, " << empty << " empty; "
         << within << " of " << compared << " within " << kTolerance
         << " s of their call's span (worst " << worst
         << " s off); answered calls without a file: " << callsWithout
         << ", files beyond the answered calls: " << extra << "\n"
         << "recording stops by status: " << counts(stops_)
         << "; library errors: " << counts(errors_) << "\n";
    return text.str();
}

} // namespace bench
