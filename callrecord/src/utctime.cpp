// SPDX-License-Identifier: Apache-2.0
#include "callrecord/utctime.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace calls {

// Converts between Time and UTC text, and writes spans as seconds. Both directions go through a
// std::tm taken as UTC, so the host's time zone plays no part. Writing cuts microseconds to
// milliseconds, so a time that is formatted and parsed again comes back without the rest.
std::string formatUtc(Time time)
{
    // Capture times are never before 1970.
    const Time millis = std::max<Time>(time, 0) / 1000;
    // gmtime_r takes whole seconds; the milliseconds left over are worked out below: 1500 gives 1
    // second and 500.
    const auto seconds = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis - static_cast<Time>(seconds) * 1000));
    return text;
}

// Whole-number arithmetic cuts and never rounds up: 1,999,999 microseconds give 1.999.
std::string formatSeconds(Time span)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(span / kMicrosPerSecond),
                  static_cast<long long>(span % kMicrosPerSecond / 1000));
    return text;
}

namespace {
// Digits where the form has 0, the form's own characters elsewhere.
bool hasDateTimeForm(std::string_view text)
{
    constexpr std::string_view kForm = "0000-00-00T00:00:00";
    // Longer text passes: only the first 19 characters are checked here, and parseUtc judges the
    // rest.
    if (text.size() < kForm.size())
        return false;
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // Refuses the signs and spaces that sscanf's %d would let through.
        if (kForm[i] == '0' ? !digit : text[i] != kForm[i])
            return false;
    }
    return true;
}

// Compares only the six fields that were read, because timegm also fills in others, such as the
// day of the week.
bool sameFields(const std::tm &a, const std::tm &b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}
} // namespace

std::optional<Time> parseUtc(std::string_view text)
{
    if (!hasDateTimeForm(text))
        return std::nullopt;
    std::tm utc{};
    int millis = 0;
    int consumed = 0;
    // sscanf needs a terminating null, which a string_view does not promise.
    const std::string copy(text);
    // %n stores how far the scan got and is not counted in the result, hence 6 for seven
    // arguments.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &utc.tm_year, &utc.tm_mon,
                    &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &consumed) != 6)
        return std::nullopt;
    std::string_view rest = text.substr(static_cast<std::size_t>(consumed));
    // Five characters are a point, three digits and the Z. Another length, such as .12Z, falls
    // through to the test for Z and fails.
    if (rest.size() == 5 && rest[0] == '.') {
        for (const char digit : rest.substr(1, 3)) {
            if (digit < '0' || digit > '9')
                return std::nullopt;
            millis = millis * 10 + (digit - '0');
        }
        rest.remove_prefix(4);
    }
    if (rest != "Z")
        return std::nullopt;
    // tm counts years from 1900 and months from 0.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    // timegm rolls a field out of its range over (month 13 into the next
    // year): such a time is not one.
    const std::tm asWritten = utc;
    // timegm corrects its argument in place: 2026-02-30 becomes 2 March and no longer equals the
    // copy.
    const std::time_t time = timegm(&utc);
    if (!sameFields(utc, asWritten))
        return std::nullopt;
    return seconds(time) + milliseconds(millis);
}

} // namespace calls
