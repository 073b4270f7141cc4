// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "model/boards.h"

#include "callstore/callrecord.h"
#include "e1/decoder/events.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <variant>
#include <vector>

namespace ambaro {

// What a capture board's decoder reported, kept in the order it came so
// that the engine's thread raises it as the decoder saw it.
struct ReplayBatch
{
    enum class CallChange { Started, RegisterEnded, Ended };
    struct CallItem
    {
        CallChange change;
        calls::CallRecord call;
    };
    // The end of a capture that is not followed: the board's signal goes
    // before the calls still open end.
    struct CaptureEnd
    {
    };

    std::vector<std::variant<e1::Event, CallItem, CaptureEnd>> items;
    // Per channel (1-30): the call's sound in the step, both directions mixed.
    std::array<std::vector<std::int16_t>, kChannelsPerBoard + 1> sound;
    // Whether a followed file has not grown for a while, as the last
    // decoding found it; nothing when nothing was decoded.
    std::optional<bool> starved;

    // Adds what was decoded after it, leaving later empty (its room kept).
    void takeFrom(ReplayBatch &later)
    {
        items.insert(items.end(), std::make_move_iterator(later.items.begin()),
                     std::make_move_iterator(later.items.end()));
        for (std::size_t channel = 0; channel < sound.size(); ++channel)
            sound[channel].insert(sound[channel].end(), later.sound[channel].begin(),
                                  later.sound[channel].end());
        if (later.starved)
            starved = later.starved;
        later.clear();
    }

    // Empties it, keeping the sound's room for the next step.
    void clear()
    {
        items.clear();
        for (auto &samples : sound)
            samples.clear();
        starved.reset();
    }
};

} // namespace ambaro
