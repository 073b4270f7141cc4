// SPDX-License-Identifier: Apache-2.0
#include "e1/writer/jsonplan.h"

#include "callrecord/utctime.h"
#include "jsonreader/document.h"
#include "jsonreader/jsonnode.h"
#include "jsonreader/textfile.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <vector>

namespace e1 {

namespace {
using jsonreader::JsonNode;

// e1decode speaks English.
constexpr const jsonreader::Phrases &kPhrases = jsonreader::kEnglish;

// The limit for the calling and the dialled number alike.
constexpr std::size_t kMaxDigits = 20;

// A tap learns each channel's idle state from the first multiframes it
// hears; a channel already seized then is a call in progress, which the
// decoder leaves alone. Calls of a list therefore seize a moment later.
constexpr double kEarliestSeizure = 0.05;
// Where a call without "at" seizes; a given time may go down to kEarliestSeizure.
constexpr double kFirstSeizure = 0.1;

// Reads a number member, which keeps value when absent, and checks its
// range; an integer field takes integers only.
template <typename T>
void readInRange(const JsonNode &object, std::string_view name, T &value,
                 std::type_identity_t<T> low, std::type_identity_t<T> high)
{
    if (!object.has(name))
        return;
    // The bounds take no part in deducing T, so plain integers can be given as limits for a double
    // field.
    if constexpr (std::is_integral_v<T>)
        value = static_cast<T>(object.member(name).integer(low, high));
    else
        value = object.member(name).number(low, high);
}

void readFlag(const JsonNode &object, std::string_view name, bool &value)
{
    if (object.has(name))
        value = object.member(name).boolean();
}

// The fallback is not checked here; callers pass it through the same tests as a given text.
std::string textOr(const JsonNode &object, std::string_view name, std::string fallback)
{
    return object.has(name) ? object.member(name).text() : fallback;
}

// The fallback has to be "network" or "pbx" itself, so that the failure at the end is reached only
// for a "side" that is present.
Side sideFrom(const JsonNode &object, const char *fallback)
{
    const std::string side = textOr(object, "side", fallback);
    if (side == "network")
        return Side::Network;
    if (side == "pbx")
        return Side::Pbx;
    object.member("side").fail("must be \"network\" or \"pbx\"");
}

// With least 0 an empty text passes, with least 1 it fails. Signs, spaces and letters are refused,
// as only the characters 0 to 9 count as digits.
void checkDigits(const JsonNode &object, std::string_view name, const std::string &digits,
                 std::size_t least)
{
    if (digits.size() < least || digits.size() > kMaxDigits ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        object.member(name).fail("must be " + std::to_string(least) + " to " +
                                 std::to_string(kMaxDigits) + " digits");
}

std::shared_ptr<AudioSource> audioFrom(const JsonNode &object, std::string_view name)
{
    // Null means that the plan says nothing about the audio, which differs from asking for
    // silence.
    if (!object.has(name))
        return nullptr;
    const JsonNode audio = object.member(name);
    audio.allowMembers({"type", "frequency", "level", "burstMs", "pauseMs", "delayMs"});
    const std::string type = textOr(audio, "type", "silence");
    double frequency = 440;
    double level = -15;
    int burstMs = 1200;
    int pauseMs = 1200;
    int delayMs = 0;
    // The ranges are checked whatever the type, so a bad "burstMs" is refused even for a tone,
    // which does not use it.
    readInRange(audio, "frequency", frequency, 50, 3900);
    readInRange(audio, "level", level, -60, 3);
    readInRange(audio, "burstMs", burstMs, 1, 60000);
    readInRange(audio, "pauseMs", pauseMs, 0, 60000);
    readInRange(audio, "delayMs", delayMs, 0, 60000);
    if (type == "silence")
        return makeSilence();
    if (type == "tone")
        return makeTone(frequency, level);
    if (type == "talk")
        return makeCadence(frequency, level, burstMs, pauseMs, delayMs);
    audio.member("type").fail("must be \"silence\", \"tone\" or \"talk\"");
}

// Builds a call in layers: the defaults of CallPlan, then the variant's habits, then the members
// given in the JSON. Each default has to be set before its member is read, because the readers
// leave the value alone when the member is absent.
CallPlan callFrom(const JsonNode &object, const R2Variant &variant)
{
    // A member read further down has to be named here as well.
    object.allowMembers({"channel",
                         "direction",
                         "at",
                         "category",
                         "ani",
                         "dnis",
                         "result",
                         "congestion",
                         "answered",
                         "ring",
                         "hold",
                         "clears",
                         "aniFirst",
                         "pulsedEnd",
                         "endTimeout",
                         "doubleAnswer",
                         "meteringPulses",
                         "forcedReleasePulses",
                         "forcedRelease",
                         "forcedReleaseFromAnswer",
                         "registerOffset",
                         "glare",
                         "callerAudio",
                         "calledAudio"});
    CallPlan call;
    // The variant's own habits unless the call says otherwise.
    call.callingNumberFirst = variant.callingNumberAfterFirstDigit;
    // A variant without a signal for a free charged call leaves the plan's default in place.
    call.bSignal = variant.signalFor(GroupB::FreeCharged).value_or(call.bSignal);
    readInRange(object, "channel", call.channel, 1, kChannels);
    const std::string direction = textOr(object, "direction", "incoming");
    if (direction != "incoming" && direction != "outgoing")
        object.member("direction").fail("must be \"incoming\" or \"outgoing\"");
    call.direction =
        direction == "incoming" ? calls::Direction::Incoming : calls::Direction::Outgoing;
    call.at = kFirstSeizure;
    readInRange(object, "at", call.at, kEarliestSeizure, 1e6);
    readInRange(object, "category", call.category, 1, 15);
    call.callingNumber = textOr(object, "ani", call.callingNumber);
    // The word stands in place of a number, so it must be caught before the check for digits. The
    // number is emptied and only the flag tells this case from a call with an empty "ani".
    if (call.callingNumber == "restricted") {
        call.callingNumber.clear();
        call.callingNumberRestricted = true;
    } else {
        // An empty calling number is allowed, whereas "dnis" below needs at least one digit.
        checkDigits(object, "ani", call.callingNumber, 0);
    }
    call.dialledNumber = textOr(object, "dnis", call.dialledNumber);
    checkDigits(object, "dnis", call.dialledNumber, 1);
    readInRange(object, "result", call.bSignal, 1, 15);
    readFlag(object, "congestion", call.congestion);
    readFlag(object, "answered", call.answered);
    readInRange(object, "ring", call.ringSeconds, 0, 3600);
    readInRange(object, "hold", call.holdSeconds, 0, 86400);
    const std::string clears = textOr(object, "clears", "caller");
    if (clears != "caller" && clears != "called")
        object.member("clears").fail("must be \"caller\" or \"called\"");
    call.clears = clears == "caller" ? calls::Party::Caller : calls::Party::Called;
    readFlag(object, "aniFirst", call.callingNumberFirst);
    readFlag(object, "pulsedEnd", call.pulsedEnd);
    readInRange(object, "endTimeout", call.endTimeoutSeconds, 0.1, 30);
    readFlag(object, "doubleAnswer", call.doubleAnswer);
    readInRange(object, "meteringPulses", call.meteringPulses, 0, 1000);
    readFlag(object, "forcedReleasePulses", call.forcedReleasePulses);
    readFlag(object, "forcedRelease", call.forcedRelease);
    readFlag(object, "forcedReleaseFromAnswer", call.forcedReleaseFromAnswer);
    // These checks need "clears" and "forcedRelease" to have been read already. As "clears" is
    // "caller" by default, the flag on its own is refused; the plan has to say "called" too.
    if (call.forcedReleaseFromAnswer && call.clears != calls::Party::Called)
        object.member("forcedReleaseFromAnswer").fail("needs \"clears\": \"called\"");
    if (call.forcedReleaseFromAnswer && call.forcedRelease)
        object.member("forcedReleaseFromAnswer")
            .fail("cannot go with \"forcedRelease\", which follows a clear-back");
    // At most one second's worth of samples, which is 8000.
    readInRange(object, "registerOffset", call.registerOffsetSamples, 0, kFramesPerSecond);
    readFlag(object, "glare", call.glare);
    // Stays null when the member is absent.
    call.callerAudio = audioFrom(object, "callerAudio");
    call.calledAudio = audioFrom(object, "calledAudio");
    return call;
}

// A least and a most, the most no less than the least.
void readRange(const JsonNode &object, std::string_view least, std::string_view most, int &low,
               int &high, int lowest)
{
    // Each value is first held to its own limits, then the two are compared as they stand after
    // defaults. Giving just one of them can therefore fail against the other's default.
    readInRange(object, least, low, lowest, 60'000);
    readInRange(object, most, high, lowest, 60'000);
    if (high >= low)
        return;
    // Blames a member that the plan really has: the most if given, otherwise the least. In the
    // second case the reader cannot see the default most in the plan, so the message shows it: if
    // that were 90, a least of 100 would be told "must be at most" the other name and (90).
    if (object.has(most))
        object.member(most).fail("must be at least " + std::string(least));
    object.member(least).fail("must be at most " + std::string(most) + " (" + std::to_string(high) +
                              ")");
}

// Changes only the members given, so a plan may adjust one pair and keep the other defaults.
void registersFrom(const JsonNode &object, RegisterStyle &registers)
{
    object.allowMembers({"stepMinMs", "stepMaxMs", "acknowledgementMinMs", "acknowledgementMaxMs",
                         "firstSignalMinMs", "firstSignalMaxMs"});
    readRange(object, "stepMinMs", "stepMaxMs", registers.stepMinMs, registers.stepMaxMs, 1);
    readRange(object, "acknowledgementMinMs", "acknowledgementMaxMs",
              registers.acknowledgementMinMs, registers.acknowledgementMaxMs, 1);
    // The first signal may come without delay, hence 0 here, while the other times take at least 1
    // ms.
    readRange(object, "firstSignalMinMs", "firstSignalMaxMs", registers.firstSignalMinMs,
              registers.firstSignalMaxMs, 0);
}

BlockingPlan blockingFrom(const JsonNode &object)
{
    object.allowMembers({"channel", "side", "at", "seconds"});
    BlockingPlan blocking;
    readInRange(object, "channel", blocking.channel, 1, kChannels);
    // A blocking is put on the PBX side unless told otherwise; a fault, further down, on the
    // network side.
    blocking.side = sideFrom(object, "pbx");
    readInRange(object, "at", blocking.at, 0, 1e6);
    // The shortest time is one millisecond, or 8 frames, so a blocking is never empty.
    readInRange(object, "seconds", blocking.seconds, 0.001, 1e6);
    return blocking;
}

// Reads the same members for every kind, though each kind uses only some: a slip goes by "frames",
// a wrong time by "seconds" and "shift", and a USB error or damaged chunk by "at" alone.
FaultPlan faultFrom(const JsonNode &object)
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
        {"wrongTime", FaultPlan::Kind::WrongTime},
    };
    object.allowMembers({"kind", "side", "at", "seconds", "frames", "shift"});
    FaultPlan fault;
    const std::string kind = object.member("kind").text();
    const auto found =
        std::ranges::find_if(kKinds, [&](const auto &entry) { return kind == entry.first; });
    // Has to stop here for an unknown name, since found then points past the table and must not be
    // read.
    if (found == std::end(kKinds))
        object.member("kind").fail("is not a known fault");
    fault.kind = found->second;
    fault.side = sideFrom(object, "network");
    readInRange(object, "at", fault.at, 0, 1e6);
    readInRange(object, "seconds", fault.seconds, 0.001, 1e6);
    readInRange(object, "frames", fault.frames, 1, 80000);
    // A negative shift sets the stamps back, a positive one ahead.
    readInRange(object, "shift", fault.shift, -1e9, 1e9);
    return fault;
}

// The items of a list member, each read by read; none when it is absent.
template <typename Read> auto listFrom(const JsonNode &object, std::string_view name, Read read)
{
    // The item type follows from what read returns, so one function serves calls, blockings and
    // faults. The order of the JSON list is kept, and with it the numbers by which writeCapture()
    // names overlapping calls, counted from 1.
    std::vector<std::invoke_result_t<Read, const JsonNode &>> items;
    if (!object.has(name))
        return items;
    const JsonNode list = object.member(name);
    for (std::size_t i = 0; i < list.size(); ++i)
        items.push_back(read(list.item(i)));
    return items;
}
} // namespace

// Reads the settings first and the lists last. Anything absent keeps the default of CapturePlan,
// and the first member that fails its check ends the reading, so no half-read plan is returned.
CapturePlan planFromJson(const std::string &text)
{
    const nlohmann::json document = jsonreader::readJson(text, kPhrases);
    const JsonNode root(document, kPhrases);
    root.allowMembers({"variant", "start", "seconds", "seed", "network", "truncated", "crc4",
                       "registers", "calls", "blocked", "faults"});
    CapturePlan plan;
    // Must come before the calls, which take their defaults from the variant.
    if (root.has("variant")) {
        const JsonNode variant = root.member("variant");
        plan.variant = variantNamed(variant.text());
        // An unknown name gives null, which must not get any further: callFrom() is handed the
        // variant by reference.
        if (!plan.variant)
            variant.fail("must be one of " + variantNames());
    }
    if (root.has("start")) {
        const JsonNode start = root.member("start");
        // A start that is not text, such as a number, gets the same message as a text that is no
        // valid time.
        const auto time = start.isText() ? calls::parseUtc(start.text()) : std::nullopt;
        if (!time)
            start.fail("must be a UTC time such as \"2026-12-14T09:31:05Z\"");
        plan.start = *time;
    }
    // With 0 the length follows from the timeline: CaptureStream::finish() then adds half a second
    // after its end.
    readInRange(root, "seconds", plan.seconds, 0, 86400);
    // The whole range of the 32-bit seed is open, 0 included.
    readInRange(root, "seed", plan.seed, 0, std::numeric_limits<std::uint32_t>::max());
    // Given as text because JSON has no hexadecimal numbers. Only the network side's endpoint is
    // chosen; the PBX side takes the other.
    const std::string network = textOr(root, "network", "0x81");
    if (network != "0x81" && network != "0x82")
        root.member("network").fail("must be \"0x81\" or \"0x82\"");
    plan.networkEndpoint = network == "0x81" ? capture::kEndpointA : capture::kEndpointB;
    readFlag(root, "truncated", plan.truncated);
    readFlag(root, "crc4", plan.crc4);
    if (root.has("registers"))
        registersFrom(root.member("registers"), plan.registers);
    // Runs only after the variant is settled, since the lambda dereferences plan.variant for each
    // call.
    plan.calls = listFrom(root, "calls",
                          [&](const JsonNode &call) { return callFrom(call, *plan.variant); });
    plan.blockings = listFrom(root, "blocked", blockingFrom);
    plan.faults = listFrom(root, "faults", faultFrom);
    return plan;
}

CapturePlan planFromJsonFile(const std::filesystem::path &path)
{
    return planFromJson(jsonreader::readText(path, kPhrases));
}

} // namespace e1
