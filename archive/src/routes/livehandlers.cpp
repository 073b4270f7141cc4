// SPDX-License-Identifier: Apache-2.0
// The trunks right now: a site's live feed and alarms, the page's stream of
// every site's state (Server-Sent Events), a site's alarms listed, and the
// page's script of it.
#include "archive/page.h"
#include "calljson/alarmjson.h"
#include "calljson/calljson.h"
#include "callrecord/utctime.h"
#include "livehub.h"
#include "liverows.h"
#include "livestate/statusjson.h"
#include "routes/answers.h"
#include "routes/handlers.h"
#include "routes/requestcontext.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <thread>
#include <variant>

namespace archive {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

namespace {

// A feed's request carries at most this many trunks.
constexpr std::size_t kMostTrunks = 64;
// A stream tells every site's contact this often, so that a silent one
// shows as such; and sends at most this often, what changed meanwhile
// together.
constexpr auto kContactsInterval = std::chrono::seconds(10);
constexpr auto kLeastBetweenSends = std::chrono::milliseconds(200);
// A stream with nothing to tell writes a comment this often: a page that
// went away is noticed by the write that fails within two of them, and
// its thread goes back to the server's pool.
constexpr auto kKeepAlive = std::chrono::seconds(2);

std::string utcText(LiveHub::Clock::time_point at)
{
    return calls::formatUtc(
        std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count());
}

// The trunks argument picks what is listed: null gives all the site has, a set only those of its
// numbers that the site has, and an empty set none, leaving the contact and the waiting counts.
json siteJson(const LiveHub &hub, const LiveHub::Site &site, const std::set<int> *trunks,
              LiveHub::Clock::time_point now)
{
    json out = {{"site", site.name},
                {"last_contact", site.lastContact ? json(utcText(*site.lastContact)) : json()},
                {"silent", hub.silent(site, now)},
                {"calls_waiting", site.callsWaiting},
                {"recordings_waiting", site.recordingsWaiting},
                {"trunks", json::array()}};
    for (const auto &[number, trunk] : site.trunks)
        if (!trunks || trunks->contains(number))
            out["trunks"].push_back(trunk);
    return out;
}

// The blank line ends the event. dump() without indentation escapes line breaks inside strings, so
// the JSON stays on its one data line. `whole` tells a full picture from one that holds only some
// sites or trunks.
std::string event(const json &sites, LiveHub::Clock::time_point now, bool whole)
{
    return "event: sites\ndata: " +
           json{{"now", utcText(now)}, {"whole", whole}, {"sites", sites}}.dump() + "\n\n";
}

std::int64_t count(const json &body, const char *name)
{
    const auto found = body.find(name);
    if (found == body.end())
        return 0;
    // A number too large for a signed 64-bit integer is refused as well: 18446744073709551615
    // comes out of get as -1.
    if (!found->is_number_integer() || found->get<std::int64_t>() < 0)
        throw std::invalid_argument(std::string("outbox.") + name +
                                    ": must be an integer of at least 0");
    return found->get<std::int64_t>();
}

// What a stream has sent, and until when it goes on; whose it is (a
// viewer limited to sites is told theirs only).
struct Stream
{
    LiveHub &hub;
    // A copy, since the stream goes on after the handler that opened it has returned.
    User user;
    // The hub's change number up to which this stream has been told; each wait starts from it and
    // moves it on.
    std::uint64_t seen = 0;
    bool begun = false;
    // Deadlines are on the steady clock, so that setting the system's time neither ends a stream
    // early nor holds it open. Times shown to the page come from the hub's clock.
    std::chrono::steady_clock::time_point ends;
    std::chrono::steady_clock::time_point nextContacts;
    std::chrono::steady_clock::time_point lastSent;
};

// One turn of the stream; httplib calls it again until the sink is done or it returns false, as it
// does when a write fails. The first turn sends every site the user sees, the later ones wait for
// something to tell.
bool sendNext(Stream &stream, httplib::DataSink &sink)
{
    LiveHub &hub = stream.hub;
    const auto now = LiveHub::Clock::now();
    if (!stream.begun) {
        stream.begun = true;
        // Read before the sites: a change that comes in between is then told twice at worst. The
        // other way round it could be counted as seen without ever being sent.
        stream.seen = hub.newest();
        json sites = json::array();
        for (const LiveHub::Site &site : hub.sites())
            if (stream.user.sees(site.name))
                sites.push_back(siteJson(hub, site, nullptr, now));
        // The retry field has the browser wait 3 seconds before it reconnects, which is also how a
        // page goes on after its stream reached its end: the new one begins with a whole event.
        const std::string first = "retry: 3000\n\n" + event(sites, now, true);
        stream.lastSent = std::chrono::steady_clock::now();
        return sink.write(first.data(), first.size());
    }
    if (hub.stopping() || std::chrono::steady_clock::now() >= stream.ends) {
        sink.done();
        return true;
    }
    // What changes in a burst goes together.
    const auto since = std::chrono::steady_clock::now() - stream.lastSent;
    // The pause comes before the wait, so that changes made during it are collected by one call:
    // 50 ms after the last send it sleeps for 150 ms.
    if (since < kLeastBetweenSends)
        std::this_thread::sleep_for(kLeastBetweenSends - since);
    LiveHub::Changes changes;
    // Waits no longer than the nearest of three deadlines: with the contacts due in 7 seconds and
    // the end far off, the keep-alive's 2 seconds decide.
    stream.seen = hub.waitForChanges(
        stream.seen,
        std::min({stream.nextContacts, stream.ends, std::chrono::steady_clock::now() + kKeepAlive}),
        changes);
    // Asked again because the server may have begun to stop during the sleep or the wait.
    if (hub.stopping()) {
        sink.done();
        return true;
    }
    const bool contacts = std::chrono::steady_clock::now() >= stream.nextContacts;
    json sites = json::array();
    for (const LiveHub::Site &site : hub.sites()) {
        if (!stream.user.sees(site.name))
            continue;
        // A changed site goes out with the trunks that changed; the others go along only when the
        // contacts are due.
        const auto changed = changes.find(site.name);
        if (changed != changes.end())
            sites.push_back(siteJson(hub, site, &changed->second, LiveHub::Clock::now()));
        else if (contacts)
            sites.push_back(siteJson(hub, site, &changes[""], LiveHub::Clock::now()));
    }
    // Counted from now, not from the missed deadline, so that a late round is not followed by
    // several at once.
    if (contacts)
        stream.nextContacts = std::chrono::steady_clock::now() + kContactsInterval;
    // There may be nothing to send although something changed, when it was at a site this user
    // does not see. Browsers skip a line that begins with a colon, but writing it still shows
    // whether the page is there.
    const std::string text = sites.empty() ? std::string(": still here\n\n")
                                           : event(sites, LiveHub::Clock::now(), false);
    stream.lastSent = std::chrono::steady_clock::now();
    return sink.write(text.data(), text.size());
}

} // namespace

// The whole body is checked before anything is stored: one bad trunk refuses the feed with 400,
// and neither the database nor the hub hears of the rest.
void takeLive(const Request &request, Response &response, RequestContext &context)
{
    json body;
    std::vector<json> trunks;
    bool snapshot = false;
    std::int64_t callsWaiting = 0;
    std::int64_t recordingsWaiting = 0;
    try {
        body = json::parse(request.body);
        if (!body.is_object())
            throw std::invalid_argument("the body must be an object");
        // An unknown member is refused, so that a misspelt one is reported to the site and not
        // silently lost.
        for (const auto &[name, value] : body.items())
            if (name != "snapshot" && name != "trunks" && name != "outbox")
                throw std::invalid_argument(name + ": is not a member of a live feed");
        if (body.contains("snapshot")) {
            if (!body["snapshot"].is_boolean())
                throw std::invalid_argument("snapshot: must be true or false");
            snapshot = body["snapshot"].get<bool>();
        }
        // A feed without trunks counts as one with an empty list, so a site can send its waiting
        // counts alone.
        const json list = body.value("trunks", json::array());
        if (!list.is_array() || list.size() > kMostTrunks)
            throw std::invalid_argument("trunks: must be a list of at most " +
                                        std::to_string(kMostTrunks));
        // The index goes along for the error's text: the fourth trunk is trunks[3].
        for (std::size_t i = 0; i < list.size(); ++i)
            trunks.push_back(
                livestate::checkedTrunkJson(list[i], "trunks[" + std::to_string(i) + "]"));
        const json outbox = body.value("outbox", json::object());
        if (!outbox.is_object())
            throw std::invalid_argument("outbox: must be an object");
        callsWaiting = count(outbox, "calls");
        recordingsWaiting = count(outbox, "recordings");
    } catch (const json::exception &error) {
        return answerError(response, 400, std::string("the body is not JSON: ") + error.what());
    } catch (const std::invalid_argument &error) {
        return answerError(response, 400, error.what());
    }
    // The hub is told only after the transaction has returned; if that throws, open streams are
    // shown nothing that was not kept.
    context.live.take(context.database.transact([&](pqxx::work &work) {
        return keepLive(work, context.site, snapshot, trunks, callsWaiting, recordingsWaiting);
    }));
    answerJson(response, {{"taken", trunks.size()}});
}

void takeAlarms(const Request &request, Response &response, RequestContext &context)
{
    calls::SentAlarms sent;
    try {
        sent = calls::readSentAlarms(request.body);
    } catch (const calls::CallJsonError &error) {
        return answerError(response, 400, error.what());
    }
    // Storing, noting the contact and loading the site again share one transaction, so the hub is
    // given the state that includes these alarms. The loop keeps the returned list alive while its
    // sites are moved out.
    for (LiveHub::Site &site : context.database.transact([&](pqxx::work &work) {
             storeAlarms(work, context.site, sent.alarms, sent.counts);
             keepContact(work, context.site);
             return loadLive(work, context.site);
         }))
        context.live.take(std::move(site));
    // The ids are those of the request, answered only once the transaction has gone through, so
    // the site is not told of an alarm as taken when storing it failed.
    json alarms = json::array();
    for (const calls::StoredAlarm &alarm : sent.alarms)
        alarms.push_back(alarm.id);
    json counts = json::array();
    for (const calls::StoredErrorCounts &stored : sent.counts)
        counts.push_back(stored.id);
    answerJson(response, {{"taken_alarms", alarms}, {"taken_counts", counts}});
}

void streamLive(const Request &, Response &response, RequestContext &context)
{
    LiveHub &hub = context.live;
    // Sites added since the server started are shown too, heard or not.
    hub.know(context.database.transact([](pqxx::work &work) { return siteNames(work); }));
    // The matching closeStream is in the releaser given to httplib below, which runs when the
    // response is done with, whether the stream ended by itself or a write failed.
    if (!hub.openStream())
        return answerError(response, 503,
                           "as many live views as the archive serves are open; try again later");
    // Shared because httplib keeps the provider as a copyable function: every copy has to work on
    // the same state.
    auto stream = std::make_shared<Stream>(Stream{hub, context.user, 0, false, {}, {}, {}});
    stream->ends = std::chrono::steady_clock::now() + context.settings.liveStreamLongest;
    stream->nextContacts = std::chrono::steady_clock::now() + kContactsInterval;
    // Asks a proxy that honours this header to pass events on as they are written and not to
    // gather them first.
    response.set_header("X-Accel-Buffering", "no");
    response.set_chunked_content_provider(
        "text/event-stream",
        [stream](std::size_t, httplib::DataSink &sink) { return sendNext(*stream, sink); },
        [&hub](bool) { hub.closeStream(); });
}

void listTrunkAlarms(const Request &request, Response &response, RequestContext &context)
{
    const std::string site = request.get_param_value("site");
    if (site.empty())
        return answerError(response, 400, "site: a site's name is needed");
    // A whole number of the query from `least` to `most`; none when not
    // given, a message when it is none of these.
    const auto number = [&](const char *name, int least,
                            int most) -> std::variant<std::monostate, int, std::string> {
        const std::string text = request.get_param_value(name);
        // Not given and given empty are alike: no value and no error, so the caller's default
        // holds.
        if (text.empty())
            return {};
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The end is compared as well, since from_chars stops at the first character it cannot use
        // and would read 12x as 12.
        if (error != std::errc() || end != text.data() + text.size() || value < least ||
            value > most)
            return std::string(name) + ": must be an integer from " + std::to_string(least) +
                   " to " + std::to_string(most);
        return value;
    };
    const auto trunkGiven = number("trunk", 0, 999);
    const auto limitGiven = number("limit", 1, 1000);
    for (const auto *given : {&trunkGiven, &limitGiven})
        if (const auto *problem = std::get_if<std::string>(given))
            return answerError(response, 400, *problem);
    // Kept apart from the number, since 0 is itself a trunk that can be asked for.
    std::optional<int> trunk;
    if (const int *value = std::get_if<int>(&trunkGiven))
        trunk = *value;
    const int *limitValue = std::get_if<int>(&limitGiven);
    const int limit = limitValue ? *limitValue : 100;
    // A viewer limited to sites finds no alarms of another's, as of a site
    // that has none.
    if (!context.user.sees(site))
        return answerJson(
            response, {{"site", site}, {"alarms", json::array()}, {"error_counts", json::array()}});
    answerJson(response, context.database.transact(
                             [&](pqxx::work &work) { return alarmsOf(work, site, trunk, limit); }));
}

void serveLiveScript(const Request &, Response &response, RequestContext &)
{
    response.set_content(page::kLiveScript, "text/javascript; charset=utf-8");
}

} // namespace archive
