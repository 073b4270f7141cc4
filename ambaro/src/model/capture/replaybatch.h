// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "model/boards.h"

#include "callrecord/callrecord.h"
#include "e1/decoder/events.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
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

    // A call's sound, both directions mixed, in the order it was heard.
    struct Sound
    {
        calls::Time call; // the call's seizure
        std::vector<std::int16_t> samples;
    };

    using Item = std::variant<e1::Event, CallItem, CaptureEnd>;
    std::vector<Item> items;
    // Per channel (1-30): its calls' sound, call by call.
    std::array<std::vector<Sound>, kChannelsPerBoard + 1> sound;
    // Whether a followed file has not grown for a while, as the last
    // decoding found it; nothing when nothing was decoded.
    std::optional<bool> starved;
    // The capture time the decoding has reached; nothing when nothing was
    // decoded.
    std::optional<calls::Time> reached;
    // Passes of the decoder gathered in it.
    std::size_t passes = 0;

    // A run of a call's sound on a channel.
    void addSound(int channel, calls::Time call, std::span<const std::int16_t> mixed)
    {
        auto &runs = sound[static_cast<std::size_t>(channel)];
        if (runs.empty() || runs.back().call != call)
            runs.push_back(Sound{call, {}});
        runs.back().samples.insert(runs.back().samples.end(), mixed.begin(), mixed.end());
    }

    // Adds what was decoded after it, leaving later empty.
    void takeFrom(ReplayBatch &later)
    {
        items.insert(items.end(), std::make_move_iterator(later.items.begin()),
                     std::make_move_iterator(later.items.end()));
        for (std::size_t channel = 0; channel < sound.size(); ++channel) {
            for (const Sound &run : later.sound[channel])
                addSound(static_cast<int>(channel), run.call, run.samples);
        }
        if (later.starved)
            starved = later.starved;
        if (later.reached)
            reached = later.reached;
        passes += later.passes;
        later.clear();
    }

    void clear()
    {
        items.clear();
        for (auto &runs : sound)
            runs.clear();
        starved.reset();
        reached.reset();
        passes = 0;
    }
};

} // namespace ambaro
