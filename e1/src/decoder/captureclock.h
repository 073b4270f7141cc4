// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

#include <array>
#include <cstdint>
#include <optional>

namespace e1 {

// The capture's time, block by block. The capturing host stamps each block
// as it arrives; a stamp that cannot be true (damage, a clock that jumped)
// is replaced by the time the frames carry: the direction's last time plus
// its frames since. Both directions are stamped by the same clock, so each
// checks the other: a stamp is taken as it is within kStampJitter of the
// latest time of either direction; one further ahead (the host stopped
// hearing the tracer for a while) only once the next block, of either
// direction, is stamped as far ahead, and never beyond kLongestGap; one
// further back never.
class CaptureClock final
{
public:
    // The tracer's USB jitter is a few milliseconds; the two directions
    // then stay well within the decoder's no-data time-out (100 ms) of each
    // other.
    static constexpr CaptureTime kStampJitter = calls::milliseconds(50);
    // A recorder that stops for longer starts a new file; a replay never
    // waits longer than this for a block.
    static constexpr CaptureTime kLongestGap = calls::seconds(60);

    struct Dated
    {
        // The block's time in the capture.
        CaptureTime time = 0;
        // The offset of a stamp found untrue that begins a run of them,
        // when there is one to report.
        std::optional<std::uint64_t> untrue;
    };

    // Dates a block of the direction side (0 or 1) of frames frames, stamped
    // stamp, that starts at offset in its file.
    Dated date(int side, CaptureTime stamp, int frames, std::uint64_t offset);
    // A stamp ahead that no block came to confirm, when there is one: the
    // capture has ended.
    std::optional<std::uint64_t> unconfirmed() const;
    // The blocks come from the start of another recording: their stamps
    // begin anew.
    void restart() { *this = CaptureClock(); }

private:
    struct Suspect
    {
        int side = 0;
        CaptureTime stamp = 0;
        std::uint64_t offset = 0;
    };

    CaptureTime carried(int side, int frames) const;
    CaptureTime take(int side, CaptureTime time);
    std::optional<std::uint64_t> untrue(int side, std::uint64_t offset);

    std::optional<CaptureTime> latest_;
    std::array<std::optional<CaptureTime>, 2> last_;
    // A stamp ahead, waiting for the next block to confirm it.
    std::optional<Suspect> suspect_;
    // Whether each direction's last block was stamped untrue.
    std::array<bool, 2> untrue_{};
};

} // namespace e1
