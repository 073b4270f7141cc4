// SPDX-License-Identifier: Apache-2.0
#include "trafficstats/zone.h"

#include <unicode/ucal.h>
#include <unicode/ustring.h>

#include <memory>
#include <stdexcept>

namespace traffic {

namespace {

// Answers questions about a zone with a fresh ICU calendar each time: calendarAt opens one in the
// zone and puts it at an instant, then offsetAt reads its offsets, or dayStart clears its time of
// day and reads the instant back. The calendar is closed when its pointer goes, also when an
// exception is thrown. Times change between microseconds and ICU's milliseconds on the way in and
// out. ICU's failures are thrown by way of check, but an unknown name gives no zone and an
// unusable machine zone gives UTC.
struct CalendarClose
{
    void operator()(UCalendar *calendar) const { ucal_close(calendar); }
};
using Calendar = std::unique_ptr<UCalendar, CalendarClose>;

void check(UErrorCode status, const char *what)
{
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("time zone: ") + what + ": " + u_errorName(status));
}

std::u16string utf16(std::string_view text)
{
    // UTF-16 never needs more units than UTF-8 has bytes, so this is ample.
    std::u16string out(text.size() * 2 + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    // Text that is not UTF-8 comes back empty, which Zone::named takes as an unknown name.
    if (U_FAILURE(status))
        return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string utf8(const std::u16string &text)
{
    // A UTF-16 unit takes at most three bytes in UTF-8.
    std::string out(text.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
    check(status, "its name");
    out.resize(static_cast<std::size_t>(length));
    return out;
}

UDate millisecondsOf(calls::Time time)
{
    // Rounds down before the epoch too: -1 microsecond gives -1 millisecond, not 0.
    return static_cast<UDate>(time >= 0 ? time / 1000 : (time - 999) / 1000);
}

calls::Time timeOf(UDate milliseconds)
{
    return static_cast<calls::Time>(milliseconds) * 1000;
}

Calendar calendarAt(const std::u16string &id, calls::Time time)
{
    UErrorCode status = U_ZERO_ERROR;
    Calendar calendar(
        ucal_open(id.data(), static_cast<int32_t>(id.size()), "", UCAL_GREGORIAN, &status));
    check(status, "a calendar");
    // These two settings decide dayStart's result at a clock change: of two midnights the first,
    // and for a midnight skipped from 0:00 to 1:00, 1:00.
    ucal_setAttribute(calendar.get(), UCAL_REPEATED_WALL_TIME, UCAL_WALLTIME_FIRST);
    ucal_setAttribute(calendar.get(), UCAL_SKIPPED_WALL_TIME, UCAL_WALLTIME_NEXT_VALID);
    ucal_setMillis(calendar.get(), millisecondsOf(time), &status);
    check(status, "a time");
    return calendar;
}

} // namespace

Zone::Zone(std::u16string id) : id_(std::move(id)), name_(utf8(id_)) {}

std::optional<Zone> Zone::named(std::string_view name)
{
    const std::u16string id = utf16(name);
    if (id.empty())
        return std::nullopt;
    UChar canonical[128];
    UBool system = false;
    UErrorCode status = U_ZERO_ERROR;
    // Opening a calendar would not reveal an unknown name, as ICU then falls back to a zone like
    // GMT. The lookup serves only as a test: the zone keeps the name it was given, not the
    // canonical one.
    ucal_getCanonicalTimeZoneID(id.data(), static_cast<int32_t>(id.size()), canonical, 128, &system,
                                &status);
    if (U_FAILURE(status) || !system)
        return std::nullopt;
    return Zone(id);
}

Zone Zone::local()
{
    UChar id[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucal_getDefaultTimeZone(id, 128, &status);
    // A length of 128 or more means the name did not fit the buffer.
    if (U_FAILURE(status) || length <= 0 || length >= 128)
        return Zone(u"UTC");
    return Zone(std::u16string(id, static_cast<std::size_t>(length)));
}

calls::Time Zone::offsetAt(calls::Time time) const
{
    const Calendar calendar = calendarAt(id_, time);
    UErrorCode status = U_ZERO_ERROR;
    // The standard offset and the daylight saving part are separate fields. ICU does nothing once
    // the status has failed, so one check covers both reads.
    const int32_t zone = ucal_get(calendar.get(), UCAL_ZONE_OFFSET, &status);
    const int32_t daylight = ucal_get(calendar.get(), UCAL_DST_OFFSET, &status);
    check(status, "an offset");
    return calls::milliseconds(zone + daylight);
}

calls::Time Zone::dayStart(calls::Time time) const
{
    const Calendar calendar = calendarAt(id_, time);
    // The date fields stay those of `time` in the zone; the new instant is worked out when it is
    // read below.
    ucal_set(calendar.get(), UCAL_HOUR_OF_DAY, 0);
    ucal_set(calendar.get(), UCAL_MINUTE, 0);
    ucal_set(calendar.get(), UCAL_SECOND, 0);
    ucal_set(calendar.get(), UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate start = ucal_getMillis(calendar.get(), &status);
    check(status, "a day's start");
    return timeOf(start);
}

} // namespace traffic
