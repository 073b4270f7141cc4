// SPDX-License-Identifier: Apache-2.0
#include "calljson/alarmjson.h"

#include "callrecord/utctime.h"
#include "jsonreader/document.h"
#include "jsonreader/jsonnode.h"
#include "jsonreader/phrases.h"

namespace calls {

using jsonreader::JsonNode;
using nlohmann::json;

namespace {

// Writes alarm intervals and error counts as JSON, and reads them back under strict limits. A body
// goes through readJson to a root node, and readList then hands each item to readAlarm or
// readCounts. Both refuse unknown members and numbers out of range, and one fault ends the whole
// read, with no partial result.
constexpr std::size_t kMostSent = 1000;
// Up to 2^53 a double holds every whole number exactly, so an id survives a JSON reader that keeps
// numbers as doubles. It is the ceiling for crc_errors and slips as well.
constexpr std::int64_t kLargestId = std::int64_t{1} << 53;
// 15 minutes of 60 seconds: none of the three counts of seconds can be larger.
constexpr std::int64_t kSecondsInAQuarter = 900;

// Relies on fail() not returning, since the time is dereferenced right after it.
Time utc(const JsonNode &node)
{
    const auto time = parseUtc(node.text());
    if (!time)
        node.fail("must be a UTC time, 2026-12-14T09:31:05.120Z");
    return *time;
}

// The element type is whatever `read` returns for a node; decltype does not call it. A missing
// list counts as an empty one, so a body may carry just one of the two.
template <typename Read> auto readList(const JsonNode &body, std::string_view name, Read read)
{
    std::vector<decltype(read(body))> out;
    if (!body.has(name))
        return out;
    const JsonNode list = body.member(name);
    // Checked before any item is read: 1000 items pass, 1001 are refused.
    if (list.size() > kMostSent)
        list.fail("more than " + std::to_string(kMostSent) + " in one request");
    for (std::size_t i = 0; i < list.size(); ++i)
        out.push_back(read(list.item(i)));
    return out;
}

StoredAlarm readAlarm(const JsonNode &node)
{
    node.expectObject();
    node.allowMembers({"id", "trunk", "span", "kind", "start", "end"});
    StoredAlarm alarm;
    alarm.id = node.member("id").integer(1, kLargestId);
    alarm.interval.trunk = static_cast<int>(node.member("trunk").integer(0, 999));
    alarm.interval.span = static_cast<int>(node.member("span").integer(1, 2));
    // Kept as a node, so that an unknown name is reported against this member.
    const JsonNode kind = node.member("kind");
    const auto named = livestate::alarmNamed(kind.text());
    if (!named)
        kind.fail("must be one of los, ais, rai, lof, lomf, ts16ais");
    alarm.interval.kind = *named;
    alarm.interval.start = utc(node.member("start"));
    // A missing end and a null one both leave the interval open. An end equal to the start is
    // accepted.
    if (node.has("end") && !node.member("end").value().is_null()) {
        const JsonNode end = node.member("end");
        alarm.interval.end = utc(end);
        if (*alarm.interval.end < alarm.interval.start)
            end.fail("must not be before the start");
    }
    return alarm;
}

// Each count of seconds is held to 0 to 900 by itself; how the three relate to one another is not
// checked.
StoredErrorCounts readCounts(const JsonNode &node)
{
    node.expectObject();
    node.allowMembers({"id", "trunk", "span", "quarter", "crc_errors", "slips", "errored_seconds",
                       "severely_errored_seconds", "unavailable_seconds"});
    StoredErrorCounts stored;
    stored.id = node.member("id").integer(1, kLargestId);
    livestate::ErrorCounts &counts = stored.counts;
    counts.trunk = static_cast<int>(node.member("trunk").integer(0, 999));
    counts.span = static_cast<int>(node.member("span").integer(1, 2));
    counts.quarter = utc(node.member("quarter"));
    counts.crcErrors = node.member("crc_errors").integer(0, kLargestId);
    counts.slips = node.member("slips").integer(0, kLargestId);
    counts.erroredSeconds = node.member("errored_seconds").integer(0, kSecondsInAQuarter);
    counts.severelyErroredSeconds =
        node.member("severely_errored_seconds").integer(0, kSecondsInAQuarter);
    counts.unavailableSeconds = node.member("unavailable_seconds").integer(0, kSecondsInAQuarter);
    return stored;
}

} // namespace

// An open interval's end is written as null, which readAlarm takes back as open. Times are cut to
// the millisecond, so one read back can be up to 999 microseconds earlier than the one written.
json alarmsJson(const std::vector<StoredAlarm> &alarms,
                const std::vector<StoredErrorCounts> &counts)
{
    // Made an array at once, so that no alarms gives [] where a default json would give null.
    json alarmList = json::array();
    for (const StoredAlarm &alarm : alarms) {
        const livestate::AlarmInterval &interval = alarm.interval;
        alarmList.push_back({{"id", alarm.id},
                             {"trunk", interval.trunk},
                             {"span", interval.span},
                             {"kind", livestate::alarmName(interval.kind)},
                             {"start", formatUtc(interval.start)},
                             {"end", interval.end ? json(formatUtc(*interval.end)) : json()}});
    }
    json countList = json::array();
    for (const StoredErrorCounts &stored : counts) {
        const livestate::ErrorCounts &c = stored.counts;
        countList.push_back({{"id", stored.id},
                             {"trunk", c.trunk},
                             {"span", c.span},
                             {"quarter", formatUtc(c.quarter)},
                             {"crc_errors", c.crcErrors},
                             {"slips", c.slips},
                             {"errored_seconds", c.erroredSeconds},
                             {"severely_errored_seconds", c.severelyErroredSeconds},
                             {"unavailable_seconds", c.unavailableSeconds}});
    }
    return {{"alarms", alarmList}, {"error_counts", countList}};
}

SentAlarms readSentAlarms(std::string_view body)
{
    const json document = jsonreader::readJson(body, jsonreader::kEnglish);
    const JsonNode root(document, jsonreader::kEnglish);
    root.expectObject();
    root.allowMembers({"alarms", "error_counts"});
    // Braces evaluate from left to right: when both lists have a fault, the one in the alarms is
    // reported.
    return {readList(root, "alarms", readAlarm), readList(root, "error_counts", readCounts)};
}

} // namespace calls
