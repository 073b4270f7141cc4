// SPDX-License-Identifier: Apache-2.0
#include "benchcalls.h"

#include "callrecord/recordingname.h"
#include "callrecord/utctime.h"

#include <array>
#include <cmath>
#include <ctime>

namespace bench {

namespace {

constexpr std::array<const char *, kSites> kSiteNames = {
    "Sao Paulo", "Rio de Janeiro", "Belo Horizonte", "Curitiba", "Porto Alegre", "Brasilia"};
constexpr std::array<int, kSites> kSiteAreas = {11, 21, 31, 41, 51, 61};
// Area codes callers from elsewhere come from.
constexpr std::array<int, 12> kOtherAreas = {12, 13, 19, 24, 27, 35, 43, 47, 48, 54, 62, 71};
// Callers a site hears from.
constexpr std::uint64_t kCallersPerSite = 400'000;
// 2026-01-01T00:00:00Z and a year.
constexpr calls::Time kYearStart = calls::seconds(1'767'225'600);
constexpr calls::Time kYear = calls::seconds(365LL * 24 * 60 * 60);

// SplitMix64: a well-mixed 64-bit value from any seed.
std::uint64_t mix(std::uint64_t seed)
{
    seed += 0x9e3779b97f4a7c15ULL;
    seed = (seed ^ (seed >> 30)) * 0xbf58476d1ce4e5b9ULL;
    seed = (seed ^ (seed >> 27)) * 0x94d049bb133111ebULL;
    return seed ^ (seed >> 31);
}

// A stream of draws for one call.
class Draws
{
public:
    explicit Draws(std::uint64_t seed) : state_(mix(seed)) {}
    std::uint64_t next() { return state_ = mix(state_); }
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    bool chance(double probability) { return unit() < probability; }

private:
    std::uint64_t state_;
};

std::string digits(std::uint64_t value, int count)
{
    std::string text(static_cast<std::size_t>(count), '0');
    for (int i = count - 1; i >= 0; --i, value /= 10)
        text[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    return text;
}

// A caller's number, the same each time the caller calls: the area code,
// then a 9-digit mobile (starting with 9) or an 8-digit line.
std::string callerNumber(int site, std::uint64_t caller)
{
    Draws draws(mix(static_cast<std::uint64_t>(site) * 1'000'003 + caller));
    const int area = draws.chance(0.8) ? kSiteAreas[static_cast<std::size_t>(site)]
                                       : kOtherAreas[draws.below(kOtherAreas.size())];
    if (draws.chance(0.6))
        return std::to_string(area) + "9" + digits(draws.below(100'000'000), 8);
    return std::to_string(area) + std::to_string(2 + draws.below(4)) +
           digits(draws.below(10'000'000), 7);
}

// What a site's extension dials out: a local line, a mobile, a number in
// another area, or a free number.
std::string dialledOut(Draws &draws)
{
    const auto kind = draws.below(10);
    if (kind < 4)
        return std::to_string(2 + draws.below(4)) + digits(draws.below(10'000'000), 7);
    if (kind < 7)
        return std::string("9").append(digits(draws.below(100'000'000), 8));
    if (kind < 9)
        return std::to_string(kOtherAreas[draws.below(kOtherAreas.size())]) +
               std::to_string(2 + draws.below(8)) + digits(draws.below(10'000'000), 7);
    return "0800" + digits(draws.below(10'000'000), 7);
}

} // namespace

BenchCall benchCall(std::int64_t index, std::int64_t total)
{
    Draws draws(static_cast<std::uint64_t>(index));
    const int site = static_cast<int>(draws.below(kSites));
    const std::string area = std::to_string(kSiteAreas[static_cast<std::size_t>(site)]);
    calls::CallRecord call;
    call.board = 1 + static_cast<int>(draws.below(4));
    call.channel = 1 + static_cast<int>(draws.below(30));
    call.port = (call.board - 1) * 60 + call.channel;
    const calls::Time spacing = kYear / total;
    call.seizure = kYearStart + index * spacing +
                   static_cast<calls::Time>(draws.below(static_cast<std::uint64_t>(spacing)));
    call.direction = draws.chance(0.6) ? calls::Direction::Incoming : calls::Direction::Outgoing;
    if (call.direction == calls::Direction::Incoming) {
        // A few callers call often: the square of a uniform draw favours the
        // low caller numbers.
        const double skew = draws.unit();
        const auto caller = static_cast<std::uint64_t>(skew * skew * kCallersPerSite);
        call.callingNumber = callerNumber(site, caller);
        call.callingNumberRestricted = draws.chance(0.03);
        if (call.callingNumberRestricted)
            call.callingNumber.clear();
        call.dialledNumber = draws.chance(0.7)
                                 ? digits(2000 + draws.below(3000), 4)
                                 : std::string("3").append(digits(draws.below(10'000'000), 7));
    } else {
        call.callingNumber = area + "3003" + digits(2000 + draws.below(3000), 4);
        call.dialledNumber = dialledOut(draws);
    }
    call.category = draws.chance(0.9) ? 1 : 2 + static_cast<int>(draws.below(4));
    const calls::Time ringing =
        calls::milliseconds(2000 + static_cast<calls::Time>(draws.below(18'000)));
    if (draws.chance(0.7)) {
        call.bSignal = draws.chance(0.8) ? 1 : 5;
        call.answer = call.seizure + ringing;
        // Conversations of about two and a half minutes, some much longer.
        const double talk = -150.0 * std::log(1.0 - draws.unit());
        call.clear = *call.answer + calls::fromSeconds(std::min(talk, 7200.0));
        call.clearedBy = draws.chance(0.5) ? calls::Party::Caller : calls::Party::Called;
        call.end =
            *call.clear + calls::milliseconds(500 + static_cast<calls::Time>(draws.below(1500)));
        const std::time_t second = static_cast<std::time_t>(call.seizure / calls::kMicrosPerSecond);
        std::tm utc{};
        gmtime_r(&second, &utc);
        const calls::RecordingName name = calls::portRecordingName(call.port, utc);
        call.recording = name.folder + '/' + name.stem + ".wav";
    } else {
        const auto outcome = draws.below(10);
        if (outcome < 7)
            call.bSignal = outcome < 4 ? 2 : outcome < 6 ? 4 : 3;
        call.end = call.seizure + ringing;
    }
    return {kSiteNames[static_cast<std::size_t>(site)], call};
}

} // namespace bench
