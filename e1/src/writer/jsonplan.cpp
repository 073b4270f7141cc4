#include "e1/writer/jsonplan.h"

#include "callstore/utctime.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace e1 {

namespace {
using nlohmann::json;

constexpr std::size_t kMaxDigits = 20;

// Reads one object's members, refusing any it does not know.
class Members final
{
public:
    Members(const json &object, std::string where) : object_(object), where_(std::move(where))
    {
        if (!object_.is_object())
            fail(where_, "must be an object");
    }
    ~Members() = default;

    template <typename T> T get(const std::string &name, T fallback)
    {
        known_.insert(name);
        if (!object_.contains(name))
            return fallback;
        try {
            return object_.at(name).get<T>();
        } catch (const json::exception &) {
            fail(path(name), "has the wrong type");
        }
    }
    const json *find(const std::string &name)
    {
        known_.insert(name);
        return object_.contains(name) ? &object_.at(name) : nullptr;
    }
    std::string path(const std::string &name) const
    {
        return where_.empty() ? name : where_ + "." + name;
    }
    void checkAllKnown() const
    {
        for (const auto &[name, value] : object_.items()) {
            if (!known_.count(name))
                fail(path(name), "is not a known member");
        }
    }
    [[noreturn]] static void fail(const std::string &where, const std::string &what)
    {
        throw PlanError(where + " " + what);
    }

private:
    const json &object_;
    std::string where_;
    std::set<std::string> known_;
};

Side sideFrom(const std::string &text, const std::string &where)
{
    if (text == "network")
        return Side::Network;
    if (text == "pbx")
        return Side::Pbx;
    Members::fail(where, "must be \"network\" or \"pbx\"");
}

std::string numberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A tap learns each channel's idle state from the first multiframes it
// hears; a channel already seized then is a call in progress, which the
// decoder leaves alone. Calls of a list therefore seize a moment later.
constexpr double kEarliestSeizure = 0.05;
constexpr double kFirstSeizure = 0.1;

void checkRange(double value, double low, double high, const std::string &where)
{
    if (!(value >= low && value <= high))
        Members::fail(where, "must be from " + numberText(low) + " to " + numberText(high));
}

// Reads a number member, which keeps value when absent, and checks its range.
template <typename T>
void readInRange(Members &members, const std::string &name, T &value, double low, double high)
{
    value = members.get<T>(name, value);
    checkRange(value, low, high, members.path(name));
}

void checkDigits(const std::string &digits, std::size_t least, const std::string &where)
{
    if (digits.size() < least || digits.size() > kMaxDigits ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        Members::fail(where, "must be " + std::to_string(least) + " to " +
                                 std::to_string(kMaxDigits) + " digits");
}

std::shared_ptr<AudioSource> audioFrom(const json *description, const std::string &where)
{
    if (!description)
        return nullptr;
    Members members(*description, where);
    const auto type = members.get<std::string>("type", "silence");
    const double frequency = members.get<double>("frequency", 440);
    const double level = members.get<double>("level", -15);
    const int burstMs = members.get<int>("burstMs", 1200);
    const int pauseMs = members.get<int>("pauseMs", 1200);
    const int delayMs = members.get<int>("delayMs", 0);
    members.checkAllKnown();
    checkRange(frequency, 50, 3900, members.path("frequency"));
    checkRange(level, -60, 3, members.path("level"));
    if (type == "silence")
        return makeSilence();
    if (type == "tone")
        return makeTone(frequency, level);
    if (type == "talk") {
        checkRange(burstMs, 1, 60000, members.path("burstMs"));
        checkRange(pauseMs, 0, 60000, members.path("pauseMs"));
        checkRange(delayMs, 0, 60000, members.path("delayMs"));
        return makeCadence(frequency, level, burstMs, pauseMs, delayMs);
    }
    Members::fail(members.path("type"), "must be \"silence\", \"tone\" or \"talk\"");
}

CallPlan callFrom(const json &description, const std::string &where)
{
    Members members(description, where);
    CallPlan call;
    readInRange(members, "channel", call.channel, 1, kChannels);
    const auto direction = members.get<std::string>("direction", "incoming");
    if (direction != "incoming" && direction != "outgoing")
        Members::fail(members.path("direction"), "must be \"incoming\" or \"outgoing\"");
    call.direction =
        direction == "incoming" ? calls::Direction::Incoming : calls::Direction::Outgoing;
    call.at = kFirstSeizure;
    readInRange(members, "at", call.at, kEarliestSeizure, 1e6);
    readInRange(members, "category", call.category, 1, 15);
    call.callingNumber = members.get<std::string>("ani", call.callingNumber);
    if (call.callingNumber == "restricted") {
        call.callingNumber.clear();
        call.callingNumberRestricted = true;
    }
    if (!call.callingNumberRestricted)
        checkDigits(call.callingNumber, 0, members.path("ani"));
    call.dialledNumber = members.get<std::string>("dnis", call.dialledNumber);
    checkDigits(call.dialledNumber, 1, members.path("dnis"));
    readInRange(members, "result", call.bSignal, 1, 15);
    call.congestion = members.get<bool>("congestion", call.congestion);
    call.answered = members.get<bool>("answered", call.answered);
    readInRange(members, "ring", call.ringSeconds, 0, 3600);
    readInRange(members, "hold", call.holdSeconds, 0, 86400);
    const auto clears = members.get<std::string>("clears", "caller");
    if (clears != "caller" && clears != "called")
        Members::fail(members.path("clears"), "must be \"caller\" or \"called\"");
    call.clears = clears == "caller" ? calls::Party::Caller : calls::Party::Called;
    call.callingNumberFirst = members.get<bool>("aniFirst", call.callingNumberFirst);
    call.pulsedEnd = members.get<bool>("pulsedEnd", call.pulsedEnd);
    readInRange(members, "endTimeout", call.endTimeoutSeconds, 0.1, 30);
    call.doubleAnswer = members.get<bool>("doubleAnswer", call.doubleAnswer);
    readInRange(members, "meteringPulses", call.meteringPulses, 0, 1000);
    call.forcedRelease = members.get<bool>("forcedRelease", call.forcedRelease);
    call.glare = members.get<bool>("glare", call.glare);
    call.callerAudio = audioFrom(members.find("callerAudio"), members.path("callerAudio"));
    call.calledAudio = audioFrom(members.find("calledAudio"), members.path("calledAudio"));
    members.checkAllKnown();
    return call;
}

BlockingPlan blockingFrom(const json &description, const std::string &where)
{
    Members members(description, where);
    BlockingPlan blocking;
    readInRange(members, "channel", blocking.channel, 1, kChannels);
    blocking.side = sideFrom(members.get<std::string>("side", "pbx"), members.path("side"));
    readInRange(members, "at", blocking.at, 0, 1e6);
    readInRange(members, "seconds", blocking.seconds, 0.001, 1e6);
    members.checkAllKnown();
    return blocking;
}

FaultPlan faultFrom(const json &description, const std::string &where)
{
    static const std::pair<const char *, FaultPlan::Kind> kKinds[] = {
        {"los", FaultPlan::Kind::LossOfSignal},
        {"ais", FaultPlan::Kind::AlarmIndication},
        {"rai", FaultPlan::Kind::RemoteAlarm},
        {"slip", FaultPlan::Kind::Slip},
        {"usbError", FaultPlan::Kind::UsbError},
        {"noData", FaultPlan::Kind::NoData},
        {"ts16ais", FaultPlan::Kind::Timeslot16Alarm},
        {"multiframe", FaultPlan::Kind::MultiframeLoss},
        {"lof", FaultPlan::Kind::FrameLoss},
        {"damaged", FaultPlan::Kind::DamagedChunk},
    };
    Members members(description, where);
    FaultPlan fault;
    const auto kind = members.get<std::string>("kind", "");
    const auto found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const auto &entry) { return kind == entry.first; });
    if (found == std::end(kKinds))
        Members::fail(members.path("kind"), "is not a known fault");
    fault.kind = found->second;
    fault.side = sideFrom(members.get<std::string>("side", "network"), members.path("side"));
    readInRange(members, "at", fault.at, 0, 1e6);
    readInRange(members, "seconds", fault.seconds, 0.001, 1e6);
    readInRange(members, "frames", fault.frames, 1, 80000);
    members.checkAllKnown();
    return fault;
}

template <typename T, typename Read>
std::vector<T> listFrom(Members &members, const std::string &name, Read read)
{
    std::vector<T> items;
    const json *list = members.find(name);
    if (!list)
        return items;
    if (!list->is_array())
        Members::fail(members.path(name), "must be a list");
    for (std::size_t i = 0; i < list->size(); ++i)
        items.push_back(read((*list)[i], members.path(name) + "[" + std::to_string(i) + "]"));
    return items;
}
} // namespace

CapturePlan planFromJson(const std::string &text)
{
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception &problem) {
        throw PlanError(std::string("not valid JSON: ") + problem.what());
    }
    Members members(document, "");
    CapturePlan plan;
    if (const json *start = members.find("start")) {
        const auto time =
            start->is_string() ? calls::parseUtc(start->get<std::string>()) : std::nullopt;
        if (!time)
            Members::fail("start", "must be a UTC time such as \"2026-12-14T09:31:05Z\"");
        plan.start = *time;
    }
    readInRange(members, "seconds", plan.seconds, 0, 86400);
    plan.seed = members.get<std::uint32_t>("seed", plan.seed);
    const auto network = members.get<std::string>("network", "0x81");
    if (network != "0x81" && network != "0x82")
        Members::fail("network", "must be \"0x81\" or \"0x82\"");
    plan.networkEndpoint = network == "0x81" ? capture::kEndpointA : capture::kEndpointB;
    plan.truncated = members.get<bool>("truncated", plan.truncated);
    plan.crc4 = members.get<bool>("crc4", plan.crc4);
    plan.calls = listFrom<CallPlan>(members, "calls", callFrom);
    plan.blockings = listFrom<BlockingPlan>(members, "blocked", blockingFrom);
    plan.faults = listFrom<FaultPlan>(members, "faults", faultFrom);
    members.checkAllKnown();
    return plan;
}

CapturePlan planFromJsonFile(const std::filesystem::path &path)
{
    std::ifstream in(path);
    if (!in)
        throw PlanError("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    return planFromJson(text.str());
}

} // namespace e1
