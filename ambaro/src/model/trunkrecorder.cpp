// SPDX-License-Identifier: Apache-2.0
#include "model/trunkrecorder.h"

#include "ambaro/dispids.h"
#include "model/codes.h"

namespace ambaro {

namespace {
// How often the writer learns of the model's time: how far behind the
// model's present the file may be, as the writer keeps up.
constexpr double kTickSeconds = 0.5;
} // namespace

TrunkRecorder::TrunkRecorder(std::filesystem::path path, const e1::R2Variant &variant,
                             Boards &boards, Calls &calls, Timeline &timeline)
    : boards_(boards), timeline_(timeline), writer_(std::move(path), variant)
{
    calls.watchStarts([this](int channel, const CallSpec &call, std::uint64_t seed) {
        if (!ended_)
            writer_.callStarted(channel, call, seed, timeline_.now());
    });
    tick();
}

bool TrunkRecorder::behind() const
{
    return !ended_ && !writer_.failed() && timeline_.now() - writer_.written() > kMostBehind;
}

void TrunkRecorder::end()
{
    if (ended_)
        return;
    ended_ = true;
    writer_.endAt(timeline_.now());
}

void TrunkRecorder::tick()
{
    if (ended_)
        return;
    writer_.reached(timeline_.now());
    reportFailure();
    timeline_.schedule(timeline_.now() + kTickSeconds, [this] { tick(); });
}

void TrunkRecorder::reportFailure()
{
    if (reported_ || !writer_.failed())
        return;
    reported_ = true;
    boards_.raise(dispid::OnErrorDetected, {std::int16_t{1}, boarderror::RecordingNotWritten});
}

} // namespace ambaro
