// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include "callrecord/utctime.h"
#include "callstore/csvrows.h"

#include <algorithm>
#include <charconv>

namespace e1calls {

namespace {

constexpr std::size_t kHelpColumn = 22;

// What the options set as the command line is read, and what the checks
// after it need.
struct Parsing
{
    Options options;
    // An option that chooses calls was given, which --verify does not take.
    bool searching = false;
    // An option that only --stats takes, and one that --stats does not.
    bool statsOnly = false;
    bool notForStats = false;
};

using Option = optiontable::Option<Parsing>;

bool allDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::int64_t> wholeNumber(std::string_view text)
{
    std::int64_t value = 0;
    if (!allDigits(text))
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// An option that chooses calls, setting the filter by its value.
optiontable::Setter<Parsing> choosing(std::function<void(Options &, const std::string &)> set)
{
    return [set = std::move(set)](Parsing &parsing, const std::string &value) {
        parsing.searching = true;
        set(parsing.options, value);
    };
}

// An option of the search that --stats does not take.
optiontable::Setter<Parsing> searchOnly(std::function<void(Options &, const std::string &)> set)
{
    return [set = std::move(set)](Parsing &parsing, const std::string &value) {
        parsing.searching = true;
        parsing.notForStats = true;
        set(parsing.options, value);
    };
}

// An option only --stats takes.
optiontable::Setter<Parsing> statsOnly(std::function<void(Options &, const std::string &)> set)
{
    return [set = std::move(set)](Parsing &parsing, const std::string &value) {
        parsing.statsOnly = true;
        set(parsing.options, value);
    };
}

// --from and --to.
optiontable::Setter<Parsing> bounding(const std::string &name,
                                      std::optional<calls::Time> calls::CallFilter::*bound,
                                      std::optional<std::string> Options::*given)
{
    return choosing([name, bound, given](Options &options, const std::string &value) {
        const auto time = parseTimeArgument(value);
        if (!time)
            throw optiontable::Refused(name +
                                       " takes a UTC time such as 2026-12-14T09:31:05Z or a "
                                       "date such as 2026-12-14, not " +
                                       value);
        options.filter.*bound = time;
        options.*given = value;
    });
}

void setBy(Options &options, const std::string &value)
{
    const auto length = traffic::periodLengthNamed(value);
    if (!length)
        throw optiontable::Refused("--by is 15min, hour, day or week, not " + value);
    options.by = *length;
}

void setTrunk(Options &options, const std::string &value)
{
    const auto board = wholeNumber(value);
    if (!board || *board > 1'000'000)
        throw optiontable::Refused("--trunk takes a board's number, not " + value);
    options.trunk = static_cast<int>(*board);
}

void setNumber(Options &options, const std::string &value)
{
    if (!allDigits(value))
        throw optiontable::Refused("--number takes digits, not " + value);
    options.filter.number = value;
}

void setPort(Options &options, const std::string &value)
{
    const auto port = wholeNumber(value);
    if (!port || *port > 100'000)
        throw optiontable::Refused("--port takes a port number, not " + value);
    options.filter.port = static_cast<int>(*port);
}

void setDirection(Options &options, const std::string &value)
{
    if (value != "incoming" && value != "outgoing")
        throw optiontable::Refused("--direction is incoming or outgoing, not " + value);
    options.filter.direction =
        value == "incoming" ? calls::Direction::Incoming : calls::Direction::Outgoing;
}

void setLimit(Options &options, const std::string &value)
{
    const auto limit = wholeNumber(value);
    if (!limit || *limit == 0)
        throw optiontable::Refused("--limit takes a number of calls, not " + value);
    options.limit = *limit;
}

const std::vector<Option> &optionTable()
{
    static const std::vector<Option> table = {
        {"--store", "FILE",
         "the store (default: the one the window uses, named by\n"
         "store/file in e1logger.conf, else Chamadas.db in its\n"
         "data folder)",
         [](Parsing &parsing, const std::string &file) { parsing.options.store = file; }},
        {"--from", "T", "", bounding("--from", &calls::CallFilter::from, &Options::from)},
        {"--to", "T",
         "calls seized at or after T, and before T; T is UTC,\n"
         "2026-12-14T09:31:05Z (milliseconds allowed) or a date,\n"
         "2026-12-14, meaning its start (with --stats, the local\n"
         "day's start)",
         bounding("--to", &calls::CallFilter::to, &Options::to)},
        {"--number", "DIGITS", "calls whose calling or dialled number contains DIGITS",
         searchOnly(setNumber)},
        {"--port", "N", "calls heard on port N", searchOnly(setPort)},
        {"--direction", "D", "incoming or outgoing calls only", searchOnly(setDirection)},
        {"--answered", "", "answered calls only",
         searchOnly(
             [](Options &options, const std::string &) { options.filter.answeredOnly = true; })},
        {"--site", "NAME", "calls (or with --stats, trunks) of that site only",
         choosing([](Options &options, const std::string &site) { options.filter.site = site; })},
        {"--limit", "N", "at most N calls", searchOnly(setLimit)},
        {"--stats", "",
         "the traffic figures instead of the calls: one line per\n"
         "trunk (a site's board) and period, from --from (else\n"
         "today, local time) to --to (else the end of that day)",
         [](Parsing &parsing, const std::string &) {
             parsing.options.mode = Options::Mode::Stats;
         }},
        {"--by", "P", "with --stats, the periods: 15min, hour, day (the\ndefault) or week",
         statsOnly(setBy)},
        {"--trunk", "N", "with --stats, the trunk of board N only", statsOnly(setTrunk)},
        {"--verify", "",
         "check every recording still on disk against the hash\n"
         "kept beside its call; list those that differ or are\n"
         "missing, and the recordings' files no call names\n"
         "(id,recording,problem,detail)",
         [](Parsing &parsing, const std::string &) {
             parsing.options.mode = Options::Mode::Verify;
         }},
        {"--check", "",
         "check every page of the store (SQLite's quick_check);\n"
         "list what is damaged, one finding a line",
         [](Parsing &parsing, const std::string &) {
             parsing.options.mode = Options::Mode::Check;
         }},
        {"--recordings", "DIR",
         "with --verify: the recordings' folder (default: the\n"
         "store's folder, or the window's data folder)",
         [](Parsing &parsing, const std::string &folder) { parsing.options.recordings = folder; }},
        optiontable::ending<Parsing>("--help", "show this text",
                                     [](Parsing &parsing, const std::string &) {
                                         parsing.options.mode = Options::Mode::Help;
                                     }),
        optiontable::ending<Parsing>("--version", "show the version",
                                     [](Parsing &parsing, const std::string &) {
                                         parsing.options.mode = Options::Mode::Version;
                                     }),
    };
    return table;
}

// What of the options does not go together; empty when all do.
std::string mismatch(const Parsing &parsing)
{
    const Options &options = parsing.options;
    if (options.mode == Options::Mode::Verify && parsing.searching)
        return "--verify checks every recording: it takes only --store and --recordings";
    if (options.mode == Options::Mode::Check && (parsing.searching || options.recordings))
        return "--check checks every page of the store: it takes only --store";
    if (options.mode == Options::Mode::Search && options.recordings)
        return "--recordings goes with --verify";
    if (options.mode == Options::Mode::Stats && (parsing.notForStats || options.recordings))
        return "--stats takes only --store, --from, --to, --site, --by and --trunk";
    if (options.mode != Options::Mode::Stats && parsing.statsOnly)
        return "--by and --trunk go with --stats";
    return {};
}

} // namespace

std::string usage()
{
    return R"(Usage: e1calls [--store FILE] [--from T] [--to T] [--number DIGITS] [--port N]
               [--direction incoming|outgoing] [--answered] [--site NAME] [--limit N]
       e1calls --verify [--store FILE] [--recordings FOLDER]
       e1calls --check [--store FILE]
       e1calls --stats [--store FILE] [--by 15min|hour|day|week] [--from T] [--to T]
               [--site NAME] [--trunk N]
Lists the calls kept in an e1logger call store as CSV, newest first:
  )" + calls::kCallsCsvHeader +
           "\nor, with --stats, its traffic figures as CSV:\n  " + calls::figuresCsvHeader() +
           "\n\n" + optiontable::helpText(optionTable(), kHelpColumn) +
           R"(
Exit status: 0 done, 1 recordings differ or are missing (--verify) or the
store is damaged (--check), 2 bad arguments or a store that cannot be read,
3 the output cannot be written.
)";
}

std::vector<optiontable::Listing> optionListings()
{
    return optiontable::listings(optionTable());
}

std::optional<calls::Time> parseTimeArgument(std::string_view text)
{
    if (text.size() == 10)
        return calls::parseUtc(std::string(text) + "T00:00:00Z");
    return calls::parseUtc(text);
}

ParsedOptions parseOptions(const std::vector<std::string> &arguments)
{
    return optiontable::parse(optionTable(), arguments, mismatch);
}

} // namespace e1calls
