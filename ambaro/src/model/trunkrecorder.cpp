#include "model/trunkrecorder.h"

#include "audio/partyvoice.h"
#include "model/boards.h"

#include "e1/writer/capturewriter.h"

#include <algorithm>
#include <iostream>

namespace ambaro {

namespace {
// 2026-12-06T09:30:00Z: any instant does; the replay counts from the first chunk.
constexpr e1::CaptureTime kCaptureStart = 1'796'549'400'000'000;
// A tap must hear the idle line before the first seizure; and a channel
// rests this long between two calls.
constexpr double kFirstSeizure = 0.1;
constexpr double kBetweenCalls = 0.2;
// The voices' levels, as on the simulated recordings (about -20 and -24 dBFS).
constexpr float kCallerLevel = 0.1F;
constexpr float kCalledLevel = 0.063F;

std::string digitsOf(const std::string &text)
{
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits),
                 [](char c) { return c >= '0' && c <= '9'; });
    return digits;
}
} // namespace

TrunkRecorder::TrunkRecorder(std::filesystem::path path)
    : path_(std::move(path)), scripter_(timeline_, kCaptureStart, 1),
      freeAt_(static_cast<std::size_t>(kChannelsPerBoard), kFirstSeizure)
{
}

void TrunkRecorder::callStarted(int channel, const CallSpec &call, std::uint64_t seed, double now)
{
    if (channel < 0 || channel >= kChannelsPerBoard)
        return;
    e1::CallPlan plan;
    plan.channel = channel + 1;
    plan.direction = call.incoming ? e1::CallDirection::Incoming : e1::CallDirection::Outgoing;
    // The writer's register takes its own time: a call waits until the
    // channel's previous one has ended in the capture.
    double &freeAt = freeAt_[static_cast<std::size_t>(channel)];
    plan.at = std::max(now, freeAt);
    plan.ani = digitsOf(call.callerId);
    plan.dnis = digitsOf(call.e1Number);
    plan.result = call.result;
    plan.answered = isFreeResult(call.result) && call.answered;
    plan.ringSeconds = call.ringSeconds;
    plan.holdSeconds = call.holdSeconds;
    // The called party that comes back: clear-back and answer again, then
    // the caller clears; one that does not: the called party clears.
    plan.doubleAnswer = call.calledHangsUp && call.calledComesBack;
    plan.clears =
        call.calledHangsUp && !call.calledComesBack ? e1::Party::Called : e1::Party::Caller;
    plan.callerAudio = std::make_shared<PartyVoice>(seed * 2 + 1, kCallerLevel);
    plan.calledAudio = std::make_shared<PartyVoice>(seed * 2 + 2, kCalledLevel);
    try {
        const e1::WrittenCall written = scripter_.play(plan);
        freeAt = static_cast<double>(written.end - kCaptureStart) / 1e6 + kBetweenCalls;
    } catch (const std::invalid_argument &error) {
        std::cerr << "ambaro: a call cannot be recorded in " << path_.string() << ": "
                  << error.what() << '\n';
    }
}

bool TrunkRecorder::write()
{
    e1::CapturePlan plan;
    plan.start = kCaptureStart;
    try {
        e1::writeTimeline(timeline_, plan, path_);
        return true;
    } catch (const std::exception &error) {
        std::cerr << "ambaro: the trunk's capture could not be written: " << error.what() << '\n';
        return false;
    }
}

} // namespace ambaro
