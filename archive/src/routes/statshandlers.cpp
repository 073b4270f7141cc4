// SPDX-License-Identifier: Apache-2.0
#include "archive/page.h"
#include "archive/trafficrows.h"
#include "callrecord/utctime.h"
#include "routes/answers.h"
#include "routes/handlers.h"
#include "routes/requestcontext.h"
#include "trafficstats/figurecolumns.h"

#include <httplib.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace archive {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

// What the figures are summed by: each trunk alone, each site's trunks, or
// everything.
enum class Grouping { Trunk, Site, All };

struct StatsRequest
{
    traffic::PeriodLength by = traffic::PeriodLength::Day;
    std::optional<std::string> site;
    std::optional<int> trunk;
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::string zone = "UTC";
    Grouping grouping = Grouping::Trunk;
};

std::optional<calls::Time> timeOrDate(const std::string &text)
{
    return calls::parseUtc(text.size() == 10 ? text + "T00:00:00Z" : text);
}

// The first value that makes no sense, for the answer; empty when all do.
std::string readRequest(const Request &request, StatsRequest &stats)
{
    for (const auto &[name, value] : request.params) {
        if (value.empty())
            continue;
        if (name == "by") {
            const auto length = traffic::periodLengthNamed(value);
            if (!length)
                return "by is 15min, hour, day or week, not " + value;
            stats.by = *length;
        } else if (name == "site") {
            stats.site = value;
        } else if (name == "trunk") {
            int board = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), board);
            if (error != std::errc() || end != value.data() + value.size() || board < 0)
                return "trunk is a board's number, not " + value;
            stats.trunk = board;
        } else if (name == "from" || name == "to") {
            if (!timeOrDate(value))
                return name +
                       " is a UTC time such as 2026-12-14T09:31:05Z or a date such as "
                       "2026-12-14, not " +
                       value;
            (name == "from" ? stats.from : stats.to) = value;
        } else if (name == "tz") {
            stats.zone = value;
        } else if (name == "group") {
            if (value != "trunk" && value != "site" && value != "all")
                return "group is trunk, site or all, not " + value;
            stats.grouping = value == "trunk"  ? Grouping::Trunk
                             : value == "site" ? Grouping::Site
                                               : Grouping::All;
        }
    }
    return {};
}

// A date is the zone's day; a time is the UTC time it says.
calls::Time bound(const std::string &given, const traffic::Zone &zone)
{
    const calls::Time time = *timeOrDate(given);
    if (given.size() != 10)
        return time;
    return zone.dayStart(time - zone.offsetAt(time) + calls::seconds(3 * 60 * 60));
}

json valueJson(const traffic::FigureValue &value)
{
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return *number;
    if (const auto *real = std::get_if<double>(&value))
        return *real;
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    return nullptr;
}

json rowJson(const traffic::FigureRow &row)
{
    json object = json::object();
    for (const traffic::FigureColumn &column : traffic::kFigureColumns)
        object[column.name] = valueJson(traffic::roundedValue(column, row));
    if (row.site.empty())
        object["site"] = nullptr;
    return object;
}

} // namespace

void listStats(const Request &request, Response &response, RequestContext &context)
{
    StatsRequest stats;
    if (const std::string error = readRequest(request, stats); !error.empty())
        return answerError(response, 400, error);
    const auto zone = traffic::Zone::named(stats.zone);
    if (!zone)
        return answerError(response, 400,
                           "tz is a time zone such as America/Sao_Paulo, not " + stats.zone);
    const calls::Time now = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    const calls::Time from = stats.from ? bound(*stats.from, *zone) : zone->dayStart(now);
    const calls::Time to =
        stats.to ? bound(*stats.to, *zone) : zone->dayStart(from + calls::seconds(26 * 60 * 60));
    std::vector<traffic::Period> periods;
    try {
        periods = traffic::periodsOf(from, to, stats.by, *zone);
    } catch (const std::invalid_argument &tooMany) {
        return answerError(response, 400, std::string("from and to make ") + tooMany.what());
    }
    json rows = json::array();
    if (periods.empty())
        return answerJson(response, {{"periods", rows}});
    const auto trunks = context.database.transact([&](pqxx::work &work) {
        return readTraffic(work,
                           {periods.front().start, periods.back().end, stats.site, stats.trunk});
    });
    // The groups, each with its trunks, in the order of their names; a
    // viewer limited to sites sums and sees only theirs.
    std::map<std::string, std::vector<const calls::TrunkSlots *>> groups;
    for (const calls::TrunkSlots &trunk : trunks) {
        if (!context.user.sees(trunk.trunk.site))
            continue;
        const std::string key = stats.grouping == Grouping::All ? std::string()
                                : stats.grouping == Grouping::Site
                                    ? trunk.trunk.site
                                    : trunk.trunk.site + '\n' + std::to_string(trunk.trunk.board);
        groups[key].push_back(&trunk);
    }
    for (const auto &[key, members] : groups) {
        const bool one = stats.grouping == Grouping::Trunk;
        // Each trunk's quarter hours are read in the variants of its calls.
        std::vector<const traffic::VariantSlots *> series;
        for (const calls::TrunkSlots *trunk : members)
            for (const traffic::VariantSlots *part : trunk->series())
                series.push_back(part);
        const int channels = traffic::kTrunkChannels * static_cast<int>(members.size());
        const std::string site =
            stats.grouping == Grouping::All ? std::string() : members.front()->trunk.site;
        const std::optional<int> board =
            one ? std::optional(members.front()->trunk.board) : std::nullopt;
        for (const traffic::Figures &figures : traffic::figuresOf(series, periods, channels, one))
            rows.push_back(rowJson({site, board, figures}));
    }
    answerJson(response, {{"periods", rows}});
}

void serveStatsScript(const Request &, Response &response, RequestContext &)
{
    response.set_content(page::kStatsScript, "text/javascript; charset=utf-8");
}

// Debian's libjs-chart.js, as the package installs it: read at each
// request, so that an update of the package serves its new file.
void serveChartScript(const Request &, Response &response, RequestContext &)
{
    std::ifstream file(kChartScriptFile, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (!file || bytes.str().empty())
        return answerError(response, 404,
                           std::string("Chart.js is not installed: ") + kChartScriptFile +
                               " (Debian's package libjs-chart.js)");
    response.set_content(bytes.str(), "text/javascript; charset=utf-8");
}

} // namespace archive
