// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace ambaro {

// A capture board channel's sound, call by call as the decoder hands it
// over, kept from where the board's consumer is on: a recording asked for
// while the consumer is behind the model starts where the consumer was,
// in the call it was hearing there. Times are capture microseconds; a call
// is known by its seizure, and its sample n was heard n/8000 s after it.
class HeldSound
{
public:
    using Time = std::int64_t;

    // The sample of a call heard at a time (0 before the call).
    static std::uint64_t sampleAt(Time call, Time time);

    void callStarted(Time call);
    // end: when the call ended; none when the capture ended under it.
    void callEnded(Time call, std::optional<Time> end);
    // The call's next run of sound; returns the index of its first sample.
    std::uint64_t append(Time call, std::span<const std::int16_t> samples);
    // Forgets what was heard before position, and the calls over by then.
    void forget(Time position);

    // The call the channel carried at position, if any.
    std::optional<Time> callAt(Time position) const;
    struct Run
    {
        std::uint64_t first = 0; // the call's sample the run begins with
        std::span<const std::int16_t> samples;
    };
    // What is held of a call's sound.
    Run held(Time call) const;

private:
    struct Call
    {
        Time call = 0;
        bool ended = false;
        std::optional<Time> end;
        std::uint64_t first = 0; // the call's sample that samples[begin] is
        std::size_t begin = 0;   // samples before it are forgotten
        std::vector<std::int16_t> samples;

        // When it was over: its end, or its last sound for a call cut short.
        Time over() const;
    };

    static Call started(Time call);
    Call *find(Time call);

    std::deque<Call> calls_;
};

} // namespace ambaro
