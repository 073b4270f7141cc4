#pragma once

#include "model/boards.h"

#include "e1/calls/callrecord.h"
#include "e1/decoder/events.h"

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace ambaro {

// What a capture board's decoder reported in one step, kept in the order it
// came so that the engine's thread raises it as the decoder saw it.
struct ReplayBatch
{
    enum class CallChange { Started, RegisterEnded, Ended };
    struct CallItem
    {
        CallChange change;
        e1::CallRecord call;
    };
    // The end of a capture that is not followed: the board's signal goes
    // before the calls still open end.
    struct CaptureEnd
    {
    };

    std::vector<std::variant<e1::Event, CallItem, CaptureEnd>> items;
    // Per channel (1-30): the call's sound in the step, both directions mixed.
    std::array<std::vector<std::int16_t>, kChannelsPerBoard + 1> sound;
    // A followed file has not grown for a while.
    bool starved = false;
    // The end of a capture that is not followed was met: nothing follows.
    bool ended = false;

    // Empties it, keeping the sound's room for the next step.
    void clear()
    {
        items.clear();
        for (auto &samples : sound)
            samples.clear();
        starved = false;
        ended = false;
    }
};

} // namespace ambaro
