// SPDX-License-Identifier: Apache-2.0
#include "model/capture/captureboards.h"

#include <algorithm>

namespace ambaro {

namespace {
// How often, in real seconds, the replays raise what has been decoded and
// ask for what has become due: an event is raised about this long after its
// capture time over the speed, plus the time to decode it.
constexpr double kStepSeconds = 0.01;
} // namespace

CaptureBoards::CaptureBoards(std::vector<CaptureSource> sources, Boards &boards, Timeline &timeline,
                             double speed)
    : sources_(std::move(sources)), boards_(boards), timeline_(timeline), speed_(speed),
      stepSeconds_(kStepSeconds * speed)
{
    // Their recordings hold the trunk's own sound.
    if (!sources_.empty())
        boards_.useFedSound();
}

bool CaptureBoards::start(std::string &problem)
{
    stop();
    for (std::size_t board = 0; board < sources_.size(); ++board) {
        auto replay = std::make_unique<CaptureReplay>(static_cast<int>(board), sources_[board],
                                                      boards_, speed_);
        std::string reason;
        if (!replay->open(timeline_.now(), reason)) {
            problem =
                "Não foi possível abrir a captura " + sources_[board].file.string() + ": " + reason;
            replays_.clear();
            return false;
        }
        replays_.push_back(std::move(replay));
    }
    ++run_;
    scheduleStep();
    return true;
}

void CaptureBoards::stop()
{
    ++run_;
    replays_.clear();
}

void CaptureBoards::settle()
{
    for (const auto &replay : replays_)
        replay->settle();
}

bool CaptureBoards::waiting() const
{
    return std::ranges::any_of(replays_, [](const auto &replay) { return replay->waiting(); });
}

bool CaptureBoards::holdingEvents() const
{
    return std::ranges::any_of(replays_, [](const auto &replay) { return replay->holdsEvents(); });
}

void CaptureBoards::scheduleStep()
{
    timeline_.schedule(timeline_.now() + stepSeconds_, [this, run = run_] { step(run); });
}

void CaptureBoards::step(std::uint64_t run)
{
    if (run != run_)
        return;
    bool going = false;
    for (const auto &replay : replays_) {
        replay->step(timeline_.now());
        going = going || !replay->ended();
    }
    if (going)
        scheduleStep();
}

} // namespace ambaro
