// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/time.h"

#include <chrono>
#include <ctime>
#include <string>

using TimePoint = std::chrono::system_clock::time_point;

std::tm localTime(TimePoint when);

// A moment as the call store counts it.
calls::Time timeOf(TimePoint when);

// The time of day in the locale's long time format (LC_TIME's %X), in the
// panes' code page.
std::string longTimeText(const std::tm &time);

// A local date and time as days since 30 December 1899, the fraction being
// the time of day.
double dateTimeOf(TimePoint when);
