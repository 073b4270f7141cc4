// SPDX-License-Identifier: Apache-2.0
#include "processtimes.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

namespace {

// The fields of /proc/PID/stat after the command's name (which may hold
// spaces), the state first: field n of proc(5) is at n - 3.
std::vector<std::string> statFields(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    // The last ')' is sought because the command's name may hold one too: "12 (a) b) S 1" is cut
    // after "b)", leaving "S" at 0 and the parent "1" at 1.
    const auto named = line.rfind(')');
    // A process that ended before its file was read leaves the line empty, so it has no fields.
    if (named == std::string::npos)
        return {};
    std::istringstream rest(line.substr(named + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

constexpr std::size_t kParent = 4 - 3;
constexpr std::size_t kUserTime = 14 - 3;
constexpr std::size_t kChildrenSystemTime = 17 - 3;

double ticksToSeconds(double ticks)
{
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// utime and stime, and cutime and cstime when `withChildren`.
double secondsOf(const std::vector<std::string> &fields, bool withChildren)
{
    // The highest index read below is checked first, so an ended process counts as 0.
    if (fields.size() <= kChildrenSystemTime)
        return 0;
    double ticks = 0;
    // Sums indices 11 to 14 with children, 11 and 12 without.
    for (std::size_t i = kUserTime; i <= (withChildren ? kChildrenSystemTime : kUserTime + 1); ++i)
        ticks += std::stod(fields[i]);
    return ticksToSeconds(ticks);
}

} // namespace

double cpuSecondsOf(pid_t pid)
{
    return pid > 0 ? secondsOf(statFields(pid), true) : 0;
}

double postgresCpuSeconds(archive::Database &database)
{
    const std::string folder = database.transact([](pqxx::work &work) {
        return work.exec1("SELECT setting FROM pg_settings WHERE name = 'data_directory'")[0]
            .as<std::string>();
    });
    pid_t postmaster = 0;
    // The file's first line is the postmaster's pid; the extraction stops at its end.
    std::ifstream(std::filesystem::path(folder) / "postmaster.pid") >> postmaster;
    double seconds = cpuSecondsOf(postmaster);
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto fields = statFields(static_cast<pid_t>(std::stol(name)));
        // Running backends are the postmaster's children it has not yet waited for, so its own
        // children's time above does not include them and nothing is counted twice.
        if (fields.size() > kParent && fields[kParent] == std::to_string(postmaster))
            seconds += secondsOf(fields, false);
    }
    return seconds;
}

} // namespace bench
