// SPDX-License-Identifier: Apache-2.0
// /metrics: the archive's figures in Prometheus' text format, for a
// scraper with a token of its own: of the sites it sees, and the archive's
// own.
#include "livehub.h"
#include "liverows.h"
#include "livestate/metrics.h"
#include "requestcounts.h"
#include "routes/handlers.h"
#include "routes/requestcontext.h"

#include <httplib.h>

namespace archive {

namespace {

// A trunk's JSON: whether a span is in an alarm, and its channels in use.
bool inAlarm(const nlohmann::json &trunk)
{
    // A missing "spans" or "alarms" member reads as an empty array, so a trunk or span that tells
    // nothing counts as not in an alarm.
    for (const nlohmann::json &span : trunk.value("spans", nlohmann::json::array()))
        if (!span.value("alarms", nlohmann::json::array()).empty())
            return true;
    return false;
}

// Counts by exclusion: a state other than "free" and "blocked" is in use, and a channel that names
// no state is taken as free. Four channels in the states free, blocked, "x" and none at all give
// 1.
int inUse(const nlohmann::json &trunk)
{
    int used = 0;
    for (const nlohmann::json &channel : trunk.value("channels", nlohmann::json::array())) {
        const std::string state = channel.value("state", "free");
        used += state != "free" && state != "blocked" ? 1 : 0;
    }
    return used;
}

} // namespace

// Brings the hub's list of sites up to date from the database, takes a list of them narrowed to
// the user's, and adds each site's samples, then the archive's own. The text is made once, at the
// end, from all that was added.
void serveMetrics(const httplib::Request &, httplib::Response &response, RequestContext &context)
{
    using Type = livestate::Exposition::Type;
    livestate::Exposition metrics;
    LiveHub &hub = context.live;
    // Sites added since the server started are told too, heard or not.
    hub.know(context.database.transact([](pqxx::work &work) { return siteNames(work); }));
    // One instant for the whole answer, so that each site's silence is judged against the same
    // time.
    const auto now = LiveHub::Clock::now();
    std::vector<LiveHub::Site> sites = hub.sites();
    // Narrowed before the count below, which is therefore of the sites this user sees and gives
    // away nothing of the others.
    std::erase_if(sites, [&](const LiveHub::Site &site) { return !context.user.sees(site.name); });
    metrics.add("e1logger_archive_sites", Type::Gauge, "Sites the archive knows.", {},
                static_cast<double>(sites.size()));
    for (const LiveHub::Site &site : sites) {
        // One set of labels for all of the site's samples. A site with no last contact gets no
        // timestamp sample at all, as a zero would read as a contact in 1970.
        const livestate::Labels labels = {{"site", site.name}};
        if (site.lastContact)
            metrics.add(
                "e1logger_archive_site_last_contact_timestamp_seconds", Type::Gauge,
                "When the site was last heard, in seconds since 1970.", labels,
                std::chrono::duration<double>(site.lastContact->time_since_epoch()).count());
        metrics.add("e1logger_archive_site_silent", Type::Gauge,
                    "Whether the site has not been heard for a minute (1) or has (0).", labels,
                    hub.silent(site, now) ? 1 : 0);
        metrics.add("e1logger_archive_site_calls_waiting", Type::Gauge,
                    "Calls waiting at the site to be sent, as its feed last told.", labels,
                    static_cast<double>(site.callsWaiting));
        metrics.add("e1logger_archive_site_recordings_waiting", Type::Gauge,
                    "Recordings waiting at the site to be sent, as its feed last told.", labels,
                    static_cast<double>(site.recordingsWaiting));
        // Trunks are counted here, not spans: a trunk with two spans in an alarm and five channels
        // in use adds 1 to the first sum and 5 to the second.
        int alarmed = 0;
        int used = 0;
        for (const auto &[number, trunk] : site.trunks) {
            alarmed += inAlarm(trunk) ? 1 : 0;
            used += inUse(trunk);
        }
        metrics.add("e1logger_archive_site_trunks_in_alarm", Type::Gauge,
                    "The site's trunks with a span in an alarm.", labels, alarmed);
        metrics.add("e1logger_archive_site_channels_in_use", Type::Gauge,
                    "The site's channels neither free nor blocked.", labels, used);
    }
    // The streams and the request counts are of the whole archive, not narrowed to the user's
    // sites.
    metrics.add("e1logger_archive_live_streams", Type::Gauge, "The page's live streams open.", {},
                hub.streams());
    context.requests.addTo(metrics);
    response.set_content(metrics.text(), "text/plain; version=0.0.4; charset=utf-8");
}

} // namespace archive
