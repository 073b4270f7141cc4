// SPDX-License-Identifier: Apache-2.0
#include "audio/heldsound.h"

#include <algorithm>

namespace ambaro {

namespace {
constexpr HeldSound::Time kMicrosPerSample = 125; // 8000 samples a second
// Forgotten samples are given back once they are this many and at least
// half of what a call holds, so that forgetting costs little per sample.
constexpr std::size_t kLeastReclaimed = 4096;
} // namespace

HeldSound::Call HeldSound::started(Time call)
{
    Call heard;
    heard.call = call;
    return heard;
}

std::uint64_t HeldSound::sampleAt(Time call, Time time)
{
    return time > call ? static_cast<std::uint64_t>((time - call) / kMicrosPerSample) : 0;
}

HeldSound::Time HeldSound::Call::over() const
{
    if (end)
        return *end;
    return call + static_cast<Time>(first + (samples.size() - begin)) * kMicrosPerSample;
}

HeldSound::Call *HeldSound::find(Time call)
{
    for (auto each = calls_.rbegin(); each != calls_.rend(); ++each) {
        if (each->call == call)
            return &*each;
    }
    return nullptr;
}

void HeldSound::callStarted(Time call)
{
    if (!find(call))
        calls_.push_back(started(call));
}

void HeldSound::callEnded(Time call, std::optional<Time> end)
{
    if (Call *ended = find(call)) {
        ended->ended = true;
        ended->end = end;
    }
}

std::uint64_t HeldSound::append(Time call, std::span<const std::int16_t> samples)
{
    Call *heard = find(call);
    if (!heard) {
        calls_.push_back(started(call));
        heard = &calls_.back();
    }
    const std::uint64_t first = heard->first + (heard->samples.size() - heard->begin);
    heard->samples.insert(heard->samples.end(), samples.begin(), samples.end());
    return first;
}

void HeldSound::forget(Time position)
{
    while (!calls_.empty() && calls_.front().ended && calls_.front().over() <= position)
        calls_.pop_front();
    for (Call &each : calls_) {
        const std::uint64_t from = sampleAt(each.call, position);
        const std::size_t held = each.samples.size() - each.begin;
        const auto forgotten = static_cast<std::size_t>(
            std::min<std::uint64_t>(from > each.first ? from - each.first : 0, held));
        each.first += forgotten;
        each.begin += forgotten;
        if (each.begin >= kLeastReclaimed && each.begin * 2 >= each.samples.size()) {
            each.samples.erase(each.samples.begin(),
                               each.samples.begin() + static_cast<std::ptrdiff_t>(each.begin));
            each.begin = 0;
        }
    }
}

std::optional<HeldSound::Time> HeldSound::callAt(Time position) const
{
    for (auto each = calls_.rbegin(); each != calls_.rend(); ++each) {
        if (each->call > position)
            continue;
        if (each->ended && each->over() <= position)
            return std::nullopt;
        return each->call;
    }
    return std::nullopt;
}

HeldSound::Run HeldSound::held(Time call) const
{
    for (const Call &each : calls_) {
        if (each.call == call)
            return {each.first, std::span(each.samples).subspan(each.begin)};
    }
    return {};
}

} // namespace ambaro
