// SPDX-License-Identifier: Apache-2.0
#include "livestate/statusjson.h"

#include "callrecord/utctime.h"

#include <algorithm>

namespace livestate {

using nlohmann::json;

namespace {

// Trunk state goes out as JSON through trunkJson, which lists the spans and channels whose version
// is newer than the caller's, and mergeTrunkJson folds such a partial update into a full copy kept
// elsewhere. checkedTrunkJson is the way in for JSON of the same shape: it walks the object with
// the small checking helpers and builds a fresh one from what passed, so an unknown member is
// refused and not carried along. The first failure throws std::invalid_argument naming the path of
// the value. The member names are shared by both directions, so a new one needs adding to the
// writer and the checker together.
json spanJson(const Span &span, int number)
{
    // Made an array at the start, so that a span without alarms gives [] and not null, which
    // checkedSpan would refuse.
    json alarms = json::array();
    for (const AlarmKind kind : kAlarmKinds)
        if (span.alarms.has(kind))
            alarms.push_back(alarmName(kind));
    return {{"span", number},
            {"alarms", alarms},
            {"crc_errors_last_minute", span.crcLastMinute},
            {"slips_last_minute", span.slipsLastMinute},
            {"unavailable", span.seconds.unavailable()}};
}

// A member that is not known is left out rather than written as null, so a reader tests for its
// presence; checkedChannel treats the same members as optional.
json channelJson(const Channel &channel, int number)
{
    json out = {{"channel", number},
                {"state", stateName(channel.state)},
                {"since", calls::formatUtc(channel.since)},
                {"signalling_lost", channel.signallingLost}};
    // A call's details while it holds the channel only: its numbers are
    // personal data, which no one needs once the call has ended.
    if (!inCall(channel.state))
        return out;
    if (channel.direction)
        out["direction"] = calls::directionName(*channel.direction);
    // The list holds pointers, so no text is copied, and its pairs share one type, which the
    // braced list needs to be deduced. An empty text counts as not known.
    for (const auto &[name, text] :
         {std::pair{"digits", &channel.digits}, std::pair{"calling", &channel.callingNumber},
          std::pair{"dialled", &channel.dialledNumber}})
        if (!text->empty())
            out[name] = *text;
    if (channel.bSignal)
        out["b_signal"] = *channel.bSignal;
    if (channel.answered)
        out["answered"] = calls::formatUtc(*channel.answered);
    return out;
}

// Merges the numbered members of `update` into those of `whole`.
void mergeNumbered(json &whole, const json &update, const char *key)
{
    // A copy that starts empty has null here, since whole["spans"] creates the member on first
    // use; it becomes an array before anything is searched or added.
    if (!whole.is_array())
        whole = json::array();
    for (const json &item : update) {
        // Numbers are matched with at(), which throws if an item lacks the key, so both sides must
        // hold numbered objects.
        const auto same = std::find_if(whole.begin(), whole.end(), [&](const json &kept) {
            return kept.at(key) == item.at(key);
        });
        // The item is replaced as a whole, not member by member: when a call has ended, the new
        // item has no digits or calling number, and the old ones must vanish from the copy too.
        if (same != whole.end())
            *same = item;
        else
            whole.push_back(item);
    }
    // New items were added at the end, so the order is restored here. The keys compare as numbers:
    // 2 comes before 10.
    std::sort(whole.begin(), whole.end(),
              [key](const json &a, const json &b) { return a.at(key) < b.at(key); });
}

// The one exit for bad input. With where "trunk.spans[0]" and a missing count, the message reads
// "trunk.spans[0].slips_last_minute: missing".
[[noreturn]] void refuse(const std::string &where, const std::string &why)
{
    throw std::invalid_argument(where + ": " + why);
}

// Returns a reference into object, which must outlive its use.
const json &member(const json &object, const char *name, const std::string &where)
{
    const auto found = object.find(name);
    if (found == object.end())
        refuse(where + "." + name, "missing");
    return *found;
}

std::int64_t integer(const json &value, std::int64_t least, std::int64_t most,
                     const std::string &where)
{
    // The type is tested first, so get() runs on integers alone; 3.0 is a floating-point number in
    // JSON and is refused even where 3 would pass. Both bounds are included.
    if (!value.is_number_integer() || value.get<std::int64_t>() < least ||
        value.get<std::int64_t>() > most)
        refuse(where,
               "must be an integer from " + std::to_string(least) + " to " + std::to_string(most));
    return value.get<std::int64_t>();
}

// Short plain text: no control characters, at most `most` bytes.
std::string text(const json &value, std::size_t most, const std::string &where)
{
    if (!value.is_string())
        refuse(where, "must be a text");
    const std::string &got = value.get_ref<const std::string &>();
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, hence
    // below 0x20, and accented names would be refused. The limit counts bytes, so such a letter
    // takes two.
    if (got.size() > most || std::any_of(got.begin(), got.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        }))
        refuse(where, "must be a text of at most " + std::to_string(most) +
                          " bytes without control characters");
    return got;
}

// The text is returned as it came, not formatted anew; parseUtc serves as the test alone.
std::string utc(const json &value, const std::string &where)
{
    std::string got = text(value, 32, where);
    if (!calls::parseUtc(got))
        refuse(where, "must be a UTC time");
    return got;
}

std::string number(const json &value, const std::string &where)
{
    std::string got = text(value, 64, where);
    // The signs are capital letters B to F, so "12B" passes while "12b" and "A" do not. The word
    // "restricted" passes as a whole in place of a number, and an empty text passes too.
    if (!std::all_of(got.begin(), got.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'B' && c <= 'F'); }) &&
        got != "restricted")
        refuse(where, "must be digits, or the R2 signs B to F");
    return got;
}

// Called first by the checkers, because it also proves that the value is an object before members
// are looked up in it.
void onlyMembers(const json &object, std::initializer_list<const char *> names,
                 const std::string &where)
{
    if (!object.is_object())
        refuse(where, "must be an object");
    for (const auto &item : object.items()) {
        const std::string &name = item.key();
        if (std::none_of(names.begin(), names.end(), [&](const char *n) { return name == n; }))
            refuse(where + "." + name, "is not a member of a trunk's state");
    }
}

json checkedSpan(const json &span, const std::string &where)
{
    onlyMembers(span,
                {"span", "alarms", "crc_errors_last_minute", "slips_last_minute", "unavailable"},
                where);
    json out = {{"span", integer(member(span, "span", where), 1, kSpans, where + ".span")}};
    const json &alarms = member(span, "alarms", where);
    // The length is bounded before the walk, so a long list is turned away without reading its
    // entries.
    if (!alarms.is_array() || alarms.size() > kAlarmKinds.size())
        refuse(where + ".alarms", "must be a list of alarms");
    out["alarms"] = json::array();
    for (std::size_t i = 0; i < alarms.size(); ++i) {
        const std::string at = where + ".alarms[" + std::to_string(i) + "]";
        const std::string name = text(alarms[i], 16, at);
        if (!alarmNamed(name))
            refuse(at, "is no alarm");
        out["alarms"].push_back(name);
    }
    for (const char *count : {"crc_errors_last_minute", "slips_last_minute"})
        out[count] = integer(member(span, count, where), 0, 1'000'000'000, where + "." + count);
    const json &unavailable = member(span, "unavailable", where);
    if (!unavailable.is_boolean())
        refuse(where + ".unavailable", "must be true or false");
    out["unavailable"] = unavailable;
    return out;
}

json checkedChannel(const json &channel, const std::string &where)
{
    onlyMembers(channel,
                {"channel", "state", "since", "signalling_lost", "direction", "digits", "calling",
                 "dialled", "b_signal", "answered"},
                where);
    // Starts from the checked number and gains a member after each check; nothing is copied from
    // the input unseen.
    json out = {
        {"channel", integer(member(channel, "channel", where), 1, kChannels, where + ".channel")}};
    const std::string state = text(member(channel, "state", where), 16, where + ".state");
    if (!stateNamed(state))
        refuse(where + ".state", "is no channel state");
    out["state"] = state;
    out["since"] = utc(member(channel, "since", where), where + ".since");
    const json &lost = member(channel, "signalling_lost", where);
    if (!lost.is_boolean())
        refuse(where + ".signalling_lost", "must be true or false");
    out["signalling_lost"] = lost;
    // Presence is tested before the [] lookup: on a const json object, [] with a key that is not
    // there is undefined behaviour, not a null.
    if (channel.contains("direction")) {
        const std::string direction = text(channel["direction"], 16, where + ".direction");
        if (direction != "incoming" && direction != "outgoing")
            refuse(where + ".direction", "must be incoming or outgoing");
        out["direction"] = direction;
    }
    for (const char *name : {"digits", "calling", "dialled"})
        if (channel.contains(name))
            out[name] = number(channel[name], where + "." + name);
    if (channel.contains("b_signal"))
        out["b_signal"] = integer(channel["b_signal"], 1, 15, where + ".b_signal");
    if (channel.contains("answered"))
        out["answered"] = utc(channel["answered"], where + ".answered");
    return out;
}

} // namespace

json trunkJson(const Trunk &trunk, calls::Time now, std::uint64_t since)
{
    json spans = json::array();
    // Spans count from 1. With since 40, a span at version 41 is listed and one at 40 is not;
    // since 0 asks for everything, whatever its version.
    for (int s = 1; s <= kSpans; ++s)
        if (trunk.span(s).version > since || since == 0)
            spans.push_back(spanJson(trunk.span(s), s));
    json channels = json::array();
    for (int c = 1; c <= kChannels; ++c)
        if (trunk.channel(c).version > since || since == 0)
            channels.push_back(channelJson(trunk.channel(c), c));
    // The totals and times are written even when both lists are empty, so a merge refreshes them
    // each time.
    return {{"trunk", trunk.number()},
            {"name", trunk.name()},
            {"at", calls::formatUtc(now)},
            {"last_heard", calls::formatUtc(trunk.lastHeard())},
            {"calls_ended", trunk.callsEnded()},
            {"calls_answered", trunk.callsAnswered()},
            {"spans", spans},
            {"channels", channels}};
}

void mergeTrunkJson(json &whole, const json &update)
{
    // Plain members are overwritten by the newer value; the two lists are left for the numbered
    // merge, because a partial update names just what changed and must not drop the rest.
    for (const auto &[name, value] : update.items())
        if (name != "spans" && name != "channels")
            whole[name] = value;
    mergeNumbered(whole["spans"], update.value("spans", json::array()), "span");
    mergeNumbered(whole["channels"], update.value("channels", json::array()), "channel");
}

json checkedTrunkJson(const json &trunk, const std::string &where)
{
    onlyMembers(
        trunk,
        {"trunk", "name", "at", "last_heard", "calls_ended", "calls_answered", "spans", "channels"},
        where);
    json out = {{"trunk", integer(member(trunk, "trunk", where), 0, 999, where + ".trunk")},
                {"name", text(member(trunk, "name", where), 64, where + ".name")},
                {"at", utc(member(trunk, "at", where), where + ".at")},
                {"last_heard", utc(member(trunk, "last_heard", where), where + ".last_heard")}};
    for (const char *count : {"calls_ended", "calls_answered"})
        out[count] =
            integer(member(trunk, count, where), 0, 1'000'000'000'000, where + "." + count);
    // One loop serves both lists because the two checkers have the same signature, which gives the
    // tuples one type. A checker whose signature differs would not fit this list.
    for (const auto &[name, most, check] :
         {std::tuple{"spans", std::size_t{kSpans}, &checkedSpan},
          std::tuple{"channels", std::size_t{kChannels}, &checkedChannel}}) {
        const json &list = member(trunk, name, where);
        if (!list.is_array() || list.size() > most)
            refuse(where + "." + name, "must be a list of at most " + std::to_string(most));
        out[name] = json::array();
        for (std::size_t i = 0; i < list.size(); ++i)
            out[name].push_back(check(list[i], where + "." + name + "[" + std::to_string(i) + "]"));
    }
    return out;
}

} // namespace livestate
