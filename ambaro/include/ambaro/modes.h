// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

// The modes and formats the control's operations take, by number: the
// window passes them and the library checks them, both from this one table.
namespace ambaro {

// SetCardSync: where a card takes its clock.
namespace cardsync {
inline constexpr std::int16_t Internal = 0;
inline constexpr std::int16_t Line = 1;
inline constexpr std::int16_t Bus = 2;
} // namespace cardsync

// SetAutoAlarm: what a card does with the alarms of its E1 lines.
namespace autoalarm {
inline constexpr std::int16_t Off = 0; // no OnE1Alarm
inline constexpr std::int16_t Report = 1;
inline constexpr std::int16_t ReportAndAnswer = 2; // and answer with remote alarm
inline constexpr std::int16_t Default = Report;
} // namespace autoalarm

// CreateLogger: the only logger mode of these boards.
namespace loggermode {
inline constexpr std::int16_t PassiveR2 = 1; // a passive tap of an R2 trunk
} // namespace loggermode

// SetRecordFormat: how a port's recordings code their samples, all WAV,
// mono, at 8 kHz.
namespace recordformat {
inline constexpr std::int16_t ALaw = 1;
inline constexpr std::int16_t Pcm16 = 2;
inline constexpr std::int16_t MuLaw = 3;
inline constexpr std::int16_t Default = Pcm16;
} // namespace recordformat

// EnableInputBuffer: the input buffer's mode while a port's logger is armed,
// and while its call is recorded.
namespace inputbuffer {
inline constexpr std::int16_t Armed = 0;
inline constexpr std::int16_t Recording = 1;
} // namespace inputbuffer

} // namespace ambaro
