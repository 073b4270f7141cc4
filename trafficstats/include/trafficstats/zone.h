// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/time.h"

#include <optional>
#include <string>
#include <string_view>

namespace traffic {

// A time zone of the IANA database as ICU knows it: where a viewer's hours,
// days and weeks begin, daylight saving time included.
class Zone
{
public:
    // The zone of that name ("America/Sao_Paulo", "UTC"); none for a name
    // ICU does not know.
    static std::optional<Zone> named(std::string_view name);
    // The machine's zone, as ICU finds it (TZ, else /etc/localtime).
    static Zone local();

    const std::string &name() const { return name_; }
    // Local time minus UTC at `time`.
    calls::Time offsetAt(calls::Time time) const;
    // The first instant of the local day that holds `time`: its midnight,
    // the first of two when the clocks go back over it, the first hour after
    // it when they go forward over it.
    calls::Time dayStart(calls::Time time) const;

private:
    explicit Zone(std::u16string id);

    std::u16string id_;
    std::string name_;
};

} // namespace traffic
