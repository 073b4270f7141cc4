// SPDX-License-Identifier: Apache-2.0
#include "clock.h"

#include "encoding/cp1252.h"

#include <array>

// Converts system-clock moments into local calendar fields, time text, a fractional day count and
// microseconds since the clock's epoch. The calendar fields stop at whole seconds, so dateTimeOf
// takes the milliseconds from the moment itself.
std::tm localTime(TimePoint when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::string longTimeText(const std::tm &time)
{
    std::array<char, 64> text{};
    // strftime returns 0 when the text does not fit, which gives an empty string.
    const std::size_t length = std::strftime(text.data(), text.size(), "%X", &time);
    return cp1252::fromUtf8(std::string_view(text.data(), length));
}

double dateTimeOf(TimePoint when)
{
    using namespace std::chrono;
    const std::tm local = localTime(when);
    const sys_days date = year(local.tm_year + 1900) / month(local.tm_mon + 1) / day(local.tm_mday);
    const sys_days epoch = year(1899) / December / 30;
    // The remainder is negative before 1970: -1 ms gives -1, which the sum below turns into 999.
    const auto millisecond = duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
    const double secondOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                               (millisecond < 0 ? millisecond + 1000 : millisecond) / 1000.0;
    // For 1 January 1900 at 06:00 this is 2 + 21,600 / 86,400 = 2.25.
    return (date - epoch).count() + secondOfDay / 86400.0;
}

calls::Time timeOf(TimePoint when)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
}
