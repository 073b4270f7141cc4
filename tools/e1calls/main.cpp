// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include "callstore/callstore.h"
#include "callstore/csvrows.h"
#include "callstore/integrity.h"
#include "callstore/storelocation.h"
#include "e1logger/version.h"
#include "trafficstats/figures.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kOk = 0;
constexpr int kDifferences = 1;
constexpr int kBadArguments = 2;
constexpr int kOutputFailed = 3;
// Calls read from the store at a time: memory stays flat however many match.
constexpr std::int64_t kPage = 1000;

// Standard output, remembering the first failure to write it.
class Output
{
public:
    void text(const std::string &text)
    {
        if (error_ == 0 && std::fputs(text.c_str(), stdout) == EOF)
            error_ = errno;
    }
    void line(const std::string &line) { text(line + '\n'); }
    // Flushes; 0, or the error that stopped the output.
    int finish()
    {
        if (error_ == 0 && std::fflush(stdout) != 0)
            error_ = errno;
        return error_;
    }
    bool failed() const { return error_ != 0; }

private:
    int error_ = 0;
};

int outputFailed(int error)
{
    std::fprintf(stderr, "e1calls: cannot write the output: %s\n", std::strerror(error));
    return kOutputFailed;
}

std::filesystem::path programFolder()
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : program.parent_path();
}

// The store and its recordings' folder the options name, else the window's.
calls::StoreLocation location(const e1calls::Options &options)
{
    calls::StoreLocation location;
    if (options.store) {
        location = {*options.store, options.store->parent_path()};
        if (location.recordings.empty())
            location.recordings = ".";
    } else {
        const auto folder = programFolder();
        location = calls::storeLocation(folder, calls::dataBesideProgram(folder),
                                        calls::processEnvironment);
    }
    if (options.recordings)
        location.recordings = *options.recordings;
    return location;
}

int search(const calls::CallStore &store, const e1calls::Options &options, Output &out)
{
    out.line(calls::kCallsCsvHeader);
    calls::CallQuery query;
    query.filter = options.filter;
    std::int64_t left = options.limit.value_or(INT64_MAX);
    while (left > 0 && !out.failed()) {
        query.limit = static_cast<int>(std::min(left, kPage));
        const auto page = store.search(query);
        for (const calls::StoredCall &call : page)
            out.line(calls::callCsvLine(call));
        if (static_cast<std::int64_t>(page.size()) < query.limit)
            break;
        left -= query.limit;
        query.after = calls::pageKey(page.back(), query.sortBy);
    }
    return kOk;
}

int verify(const calls::CallStore &store, const std::filesystem::path &recordings, Output &out)
{
    const calls::VerifyReport report = calls::verifyRecordings(store, recordings);
    out.line(calls::kProblemsCsvHeader);
    for (const calls::RecordingProblem &problem : report.problems)
        out.line(calls::problemCsvLine(problem));
    for (const std::string &orphan : report.orphans)
        out.line(calls::orphanCsvLine(orphan));
    return report.problems.empty() && report.orphans.empty() ? kOk : kDifferences;
}

int damaged(const std::filesystem::path &store)
{
    std::fprintf(stderr,
                 "e1calls: the store %s is damaged; restore it from a copy, or save what can "
                 "still be read with sqlite3's .recover\n",
                 store.c_str());
    return kDifferences;
}

// SQLite's findings, one a line: the store is sound when there are none.
int check(const calls::CallStore &store, Output &out)
{
    const std::vector<std::string> findings = store.check();
    for (const std::string &finding : findings)
        out.line(finding);
    return findings.empty() ? kOk : damaged(store.file());
}

// The local day's start of a date given as 2026-12-14; a time given whole
// is taken as the UTC time it is.
calls::Time statsBound(const std::string &given, const traffic::Zone &zone)
{
    const calls::Time time = *e1calls::parseTimeArgument(given);
    if (given.size() != 10)
        return time;
    // Within the local day: the offset is at most a day, and a change of
    // it over midnight at most a few hours.
    return zone.dayStart(time - zone.offsetAt(time) + calls::seconds(3 * 60 * 60));
}

// Tells on standard error how far a build of the traffic figures has come,
// a line each tenth.
calls::UpgradeProgress progressLines()
{
    return calls::inTenths([](std::int64_t done, std::int64_t total) {
        std::fprintf(stderr,
                     "e1calls: building the store's traffic figures from its calls: %lld of %lld\n",
                     static_cast<long long>(done), static_cast<long long>(total));
    });
}

int stats(const calls::CallStore &store, const e1calls::Options &options, Output &out)
{
    const traffic::Zone zone = traffic::Zone::local();
    const calls::Time now = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    const calls::Time from = options.from ? statsBound(*options.from, zone) : zone.dayStart(now);
    const calls::Time to = options.to ? statsBound(*options.to, zone)
                                      : zone.dayStart(from + calls::seconds(26 * 60 * 60));
    std::vector<traffic::Period> periods;
    try {
        periods = traffic::periodsOf(from, to, options.by, zone);
    } catch (const std::invalid_argument &tooMany) {
        std::fprintf(stderr, "e1calls: --from and --to make %s\n", tooMany.what());
        return kBadArguments;
    }
    out.line(calls::figuresCsvHeader());
    if (periods.empty())
        return kOk;
    // Each trunk's quarter hours are read in the variants of its calls.
    for (const calls::TrunkSlots &trunk : store.traffic(
             {periods.front().start, periods.back().end, options.filter.site, options.trunk})) {
        for (const traffic::Figures &figures :
             traffic::figuresOf(trunk.series(), periods, traffic::kTrunkChannels))
            out.line(calls::figuresCsvLine({trunk.trunk.site, trunk.trunk.board, figures}));
        if (out.failed())
            break;
    }
    return kOk;
}

int run(const calls::CallStore &store, const e1calls::Options &options,
        const std::filesystem::path &recordings, Output &out)
{
    switch (options.mode) {
    case e1calls::Options::Mode::Verify:
        return verify(store, recordings, out);
    case e1calls::Options::Mode::Check:
        return check(store, out);
    case e1calls::Options::Mode::Stats:
        return stats(store, options, out);
    case e1calls::Options::Mode::Search:
    case e1calls::Options::Mode::Help:
    case e1calls::Options::Mode::Version:
        break;
    }
    return search(store, options, out);
}

} // namespace

int main(int argc, char **argv)
{
    const auto parsed = e1calls::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "e1calls: %s\n%s", parsed.error.c_str(), e1calls::usage().c_str());
        return kBadArguments;
    }
    const e1calls::Options &options = parsed.options;
    Output out;
    if (options.mode == e1calls::Options::Mode::Help ||
        options.mode == e1calls::Options::Mode::Version) {
        out.text(options.mode == e1calls::Options::Mode::Help
                     ? e1calls::usage()
                     : std::string("e1calls ") + e1logger::kVersion + '\n');
        const int error = out.finish();
        return error == 0 ? kOk : outputFailed(error);
    }
    const calls::StoreLocation where = location(options);
    int status = kOk;
    try {
        // The figures of a store older than them are built once, which
        // needs writing it.
        const bool figures = options.mode == e1calls::Options::Mode::Stats;
        const calls::CallStore store(where.file,
                                     figures ? calls::CallStore::OpenMode::MustExist
                                             : calls::CallStore::OpenMode::ReadOnly,
                                     calls::CallStore::kDefaultBusyTimeout,
                                     figures ? progressLines() : calls::UpgradeProgress());
        status = run(store, options, where.recordings, out);
    } catch (const calls::StoreError &error) {
        if (error.damaged() && options.mode == e1calls::Options::Mode::Check) {
            out.line(error.reason());
            const int outError = out.finish();
            return outError == 0 ? damaged(error.file()) : outputFailed(outError);
        }
        std::fprintf(stderr, "e1calls: cannot read the store %s: %s%s\n", error.file().c_str(),
                     error.reason().c_str(),
                     error.damaged() ? " (it is damaged: e1calls --check lists what)" : "");
        return kBadArguments;
    }
    if (const int error = out.finish(); error != 0)
        return outputFailed(error);
    return status;
}
