// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include "callrecord/utctime.h"

#include <algorithm>
#include <charconv>

namespace e1calls {

const char *const kUsage =
    R"(Usage: e1calls [--store FILE] [--from T] [--to T] [--number DIGITS] [--port N]
               [--direction incoming|outgoing] [--answered] [--site NAME] [--limit N]
       e1calls --verify [--store FILE] [--recordings FOLDER]
Lists the calls kept in an e1logger call store as CSV, newest first:
  id,site,start,answer,end,board,port,channel,direction,category,ani,dnis,result,answered,duration,recording

  --store FILE        the store (default: the one the window uses, named by
                      store/file in e1logger.conf, else Chamadas.db in its
                      data folder)
  --from T, --to T    calls seized at or after T, and before T; T is UTC,
                      2026-12-14T09:31:05Z (milliseconds allowed) or a date,
                      2026-12-14, meaning its start
  --number DIGITS     calls whose calling or dialled number contains DIGITS
  --port N            calls heard on port N
  --direction D       incoming or outgoing calls only
  --answered          answered calls only
  --site NAME         calls of that site only
  --limit N           at most N calls
  --verify            check every recording still on disk against the hash
                      kept beside its call; list those that differ or are
                      missing (id,recording,problem,detail)
  --recordings DIR    with --verify: the recordings' folder (default: the
                      store's folder, or the window's data folder)
  --help              show this text

Exit status: 0 done, 1 recordings differ or are missing (--verify),
2 bad arguments or a store that cannot be read, 3 the output cannot be written.
)";

namespace {
ParsedOptions failure(std::string message)
{
    return {Options(), std::move(message)};
}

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
} // namespace

std::optional<calls::Time> parseTimeArgument(std::string_view text)
{
    if (text.size() == 10)
        return calls::parseUtc(std::string(text) + "T00:00:00Z");
    return calls::parseUtc(text);
}

ParsedOptions parseOptions(const std::vector<std::string> &arguments)
{
    Options options;
    bool searching = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        const bool takesValue =
            argument == "--store" || argument == "--from" || argument == "--to" ||
            argument == "--number" || argument == "--port" || argument == "--direction" ||
            argument == "--site" || argument == "--limit" || argument == "--recordings";
        if (takesValue && i + 1 == arguments.size())
            return failure(argument + " needs a value");
        const std::string value = takesValue ? arguments[++i] : std::string();
        // Every option but these chooses calls.
        searching = searching || !(argument == "--store" || argument == "--recordings" ||
                                   argument == "--verify");
        if (argument == "--help" || argument == "-h") {
            Options help;
            help.mode = Options::Mode::Help;
            return {help, {}};
        } else if (argument == "--verify") {
            options.mode = Options::Mode::Verify;
        } else if (argument == "--store") {
            options.store = value;
        } else if (argument == "--recordings") {
            options.recordings = value;
        } else if (argument == "--from" || argument == "--to") {
            const auto time = parseTimeArgument(value);
            if (!time)
                return failure(argument +
                               " takes a UTC time such as 2026-12-14T09:31:05Z or a "
                               "date such as 2026-12-14, not " +
                               value);
            (argument == "--from" ? options.filter.from : options.filter.to) = time;
        } else if (argument == "--number") {
            if (!allDigits(value))
                return failure("--number takes digits, not " + value);
            options.filter.number = value;
        } else if (argument == "--port") {
            const auto port = wholeNumber(value);
            if (!port || *port > 100'000)
                return failure("--port takes a port number, not " + value);
            options.filter.port = static_cast<int>(*port);
        } else if (argument == "--direction") {
            if (value != "incoming" && value != "outgoing")
                return failure("--direction is incoming or outgoing, not " + value);
            options.filter.direction =
                value == "incoming" ? calls::Direction::Incoming : calls::Direction::Outgoing;
        } else if (argument == "--answered") {
            options.filter.answeredOnly = true;
        } else if (argument == "--site") {
            options.filter.site = value;
        } else if (argument == "--limit") {
            const auto limit = wholeNumber(value);
            if (!limit || *limit == 0)
                return failure("--limit takes a number of calls, not " + value);
            options.limit = *limit;
        } else if (argument.size() > 1 && argument[0] == '-') {
            return failure("unknown option " + argument);
        } else {
            return failure("unexpected argument " + argument);
        }
    }
    if (options.mode == Options::Mode::Verify && searching)
        return failure("--verify checks every recording: it takes only --store and --recordings");
    if (options.mode == Options::Mode::Search && options.recordings)
        return failure("--recordings goes with --verify");
    return {options, {}};
}

} // namespace e1calls
