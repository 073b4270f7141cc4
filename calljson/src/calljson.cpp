// SPDX-License-Identifier: Apache-2.0
#include "calljson/calljson.h"

#include "callrecord/utctime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calls {

namespace {

using nlohmann::json;

constexpr std::size_t kMostCallsSent = 1000;

json optionalUtc(const std::optional<Time> &time)
{
    return time ? json(formatUtc(*time)) : json(nullptr);
}

json optionalInt(const std::optional<int> &value)
{
    return value ? json(*value) : json(nullptr);
}

json unlessEmpty(const std::string &text)
{
    return text.empty() ? json(nullptr) : json(text);
}

// One call's members, read with the path of the call for messages.
class Reader
{
public:
    Reader(const json &call, std::string path) : call_(call), path_(std::move(path)) {}

    [[noreturn]] void fail(const std::string &member, const std::string &reason) const
    {
        throw CallJsonError(path_ + '.' + member + ": " + reason);
    }
    const json *find(const std::string &member) const
    {
        const auto found = call_.find(member);
        return found == call_.end() || found->is_null() ? nullptr : &*found;
    }
    const json &required(const std::string &member) const
    {
        const json *value = find(member);
        if (!value)
            fail(member, "missing");
        return *value;
    }
    std::int64_t integer(const std::string &member, std::int64_t lowest, std::int64_t highest) const
    {
        const json &value = required(member);
        if (!value.is_number_integer())
            fail(member, "not a whole number");
        const auto number = value.get<std::int64_t>();
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX)
            fail(member, "out of range");
        if (number < lowest || number > highest)
            fail(member, "out of range");
        return number;
    }
    std::optional<int> optionalInt(const std::string &member) const
    {
        if (!find(member))
            return std::nullopt;
        return static_cast<int>(integer(member, 0, std::numeric_limits<int>::max()));
    }
    std::string text(const std::string &member) const
    {
        const json &value = required(member);
        if (!value.is_string())
            fail(member, "not a text");
        return value.get<std::string>();
    }
    std::string optionalText(const std::string &member) const
    {
        return find(member) ? text(member) : std::string();
    }
    bool boolean(const std::string &member) const
    {
        const json &value = required(member);
        if (!value.is_boolean())
            fail(member, "not true or false");
        return value.get<bool>();
    }
    Time time(const std::string &member) const
    {
        const auto parsed = parseUtc(text(member));
        if (!parsed)
            fail(member, "not a UTC time such as 2026-12-14T09:31:05.120Z");
        return *parsed;
    }
    std::optional<Time> optionalTime(const std::string &member) const
    {
        return find(member) ? std::optional(time(member)) : std::nullopt;
    }
    double seconds(const std::string &member) const
    {
        const json &value = required(member);
        if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0 ||
            value.get<double>() > 1e9)
            fail(member, "not a number of seconds");
        return value.get<double>();
    }

private:
    const json &call_;
    std::string path_;
};

bool isSha256(const std::string &text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

StoredCall readCall(const Reader &member)
{
    StoredCall stored;
    stored.id = member.integer("id", 0, INT64_MAX);
    CallRecord &call = stored.call;
    call.board = static_cast<int>(member.integer("board", 0, 1'000'000));
    call.port = static_cast<int>(member.integer("port", 0, 1'000'000));
    call.channel = static_cast<int>(member.integer("channel", 1, 30));
    const std::string direction = member.text("direction");
    if (direction != directionName(Direction::Incoming) &&
        direction != directionName(Direction::Outgoing))
        member.fail("direction", "incoming or outgoing, not " + direction);
    call.direction =
        direction == directionName(Direction::Incoming) ? Direction::Incoming : Direction::Outgoing;
    call.seizure = member.time("start");
    call.answer = member.optionalTime("answer");
    call.end = member.optionalTime("end");
    const double duration = member.seconds("duration");
    if (call.answer)
        call.clear = *call.answer + milliseconds(std::llround(duration * 1000));
    call.callingNumber = member.text("ani");
    call.callingNumberRestricted = member.boolean("ani_restricted");
    call.dialledNumber = member.text("dnis");
    call.category = member.optionalInt("category");
    call.bSignal = member.optionalInt("result");
    call.recording = member.optionalText("recording");
    stored.recordingSha256 = member.optionalText("recording_sha256");
    if (!stored.recordingSha256.empty() && !isSha256(stored.recordingSha256))
        member.fail("recording_sha256", "not 64 lowercase hexadecimal digits");
    stored.recordingRemoved = member.optionalTime("recording_removed");
    // Sites older than the count send none.
    call.meteringPulses = member.optionalInt("metering_pulses").value_or(0);
    return stored;
}

} // namespace

json callJson(const StoredCall &stored)
{
    const CallRecord &call = stored.call;
    return {
        {"id", stored.id},
        {"site", stored.site},
        {"board", call.board},
        {"port", call.port},
        {"channel", call.channel},
        {"direction", directionName(call.direction)},
        {"start", formatUtc(call.seizure)},
        {"answer", optionalUtc(call.answer)},
        {"end", optionalUtc(call.end)},
        {"duration", durationSeconds(call)},
        {"ani", call.callingNumber},
        {"ani_restricted", call.callingNumberRestricted},
        {"dnis", call.dialledNumber},
        {"category", optionalInt(call.category)},
        {"result", optionalInt(call.bSignal)},
        {"answered", call.answered()},
        {"recording", unlessEmpty(call.recording)},
        {"recording_sha256", unlessEmpty(stored.recordingSha256)},
        {"recording_removed", optionalUtc(stored.recordingRemoved)},
        {"metering_pulses", call.meteringPulses},
    };
}

json callsJson(const std::vector<StoredCall> &calls)
{
    json list = json::array();
    for (const StoredCall &call : calls)
        list.push_back(callJson(call));
    return {{"calls", list}};
}

std::vector<StoredCall> sentCalls(const json &body)
{
    if (!body.is_object() || !body.contains("calls") || !body["calls"].is_array())
        throw CallJsonError("calls: missing, or not a list");
    const json &list = body["calls"];
    if (list.size() > kMostCallsSent)
        throw CallJsonError("calls: more than " + std::to_string(kMostCallsSent) +
                            " in one request");
    std::vector<StoredCall> sent;
    sent.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string path = "calls[" + std::to_string(i) + "]";
        if (!list[i].is_object())
            throw CallJsonError(path + ": not an object");
        sent.push_back(readCall(Reader(list[i], path)));
    }
    return sent;
}

} // namespace calls
