// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "trafficstats/outcomes.h"

#include <cstdint>
#include <optional>
#include <string>

inline constexpr int kPortsPerBoard = 60;
inline constexpr int kFirstSpanPorts = 30;

// Whether a port lies on the first E1 span of its board (positions 1 to 30
// of the board's 60). Ports 0 and below count as first span.
bool isFirstSpan(std::int32_t port);

// The status-line texts of the signalling and alarm events.
std::string r2SignalText(std::int32_t port, std::int16_t signal);
std::string mfDigitText(std::int32_t port, std::int16_t digit);
// The number's control characters show as "?".
std::string callerIdText(std::u16string_view number);
// Nothing for an alarm code outside the table, or for a slip that is not
// reported as happening (code 1 has no OFF text).
std::optional<std::string> e1AlarmText(std::int16_t card, std::int16_t alarmCode,
                                       std::int16_t alarmData);
std::string errorDetectedText(std::int16_t errorCode);

// The message of a logger status that is reported as it is; nothing for line
// ready and line off, which have steps of their own, and for the statuses
// that are ignored.
std::optional<std::string> loggerStatusText(std::int16_t status);

// What a group-B signal (1 to 7) means, in UTF-8, as the status pane words
// it; nullptr for any other value.
const char *bSignalMeaning(int bSignal);

// How a seizure ended, in UTF-8, as the window names it: a B signal's
// meaning in the status pane's words, the others in the call browser's.
const char *outcomeText(traffic::Outcome outcome);

// The logger statuses that are the group-B signals of the register phase.
inline constexpr int kFirstBSignal = 1;
inline constexpr int kLastBSignal = 7;
inline constexpr std::int16_t kLineReady = 22;
inline constexpr std::int16_t kLineOff = 23;
