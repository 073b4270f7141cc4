// SPDX-License-Identifier: Apache-2.0
#include "model/trunkwriter.h"

#include "audio/partyvoice.h"
#include "model/boards.h"

#include "e1/writer/capturewriter.h"
#include "e1/writer/frametime.h"

#include <algorithm>
#include <iostream>
#include <utility>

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

e1::CapturePlan captureSettings(const e1::R2Variant &variant)
{
    e1::CapturePlan settings;
    settings.start = kCaptureStart;
    // The plan holds the variant's address, not a copy, so the variant given to TrunkWriter must
    // outlive the writer.
    settings.variant = &variant;
    return settings;
}

e1::CallPlan planOf(int channel, const CallSpec &call, std::uint64_t seed,
                    const e1::R2Variant &variant)
{
    e1::CallPlan plan = capturePlanOf(call, variant);
    plan.channel = channel + 1;
    // Two voice seeds that no other call seed yields: seed 3 gives 7 and 8, seed 4 gives 9 and 10.
    plan.callerAudio = std::make_shared<PartyVoice>(seed * 2 + 1, kCallerLevel);
    plan.calledAudio = std::make_shared<PartyVoice>(seed * 2 + 2, kCalledLevel);
    return plan;
}
} // namespace

TrunkWriter::TrunkWriter(std::filesystem::path path, const e1::R2Variant &variant)
    : path_(std::move(path)), variant_(variant),
      freeAt_(static_cast<std::size_t>(kChannelsPerBoard), kFirstSeizure)
{
    try {
        stream_ = std::make_unique<e1::CaptureStream>(captureSettings(variant_), path_);
    } catch (const e1::CaptureWriteError &error) {
        fail(error);
    }
    // Starts only once stream_ is set or given up, since the thread uses it without a lock. It
    // starts even after a failure: the destructor joins it, and settle() needs it to count
    // messages as handled.
    thread_ = std::thread([this] { run(); });
}

TrunkWriter::~TrunkWriter()
{
    {
        const std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void TrunkWriter::callStarted(int channel, const CallSpec &call, std::uint64_t seed, double now)
{
    if (channel < 0 || channel >= kChannelsPerBoard)
        return;
    {
        const std::lock_guard guard(mutex_);
        calls_.push_back({channel, call, seed, now});
        ++told_;
    }
    wake_.notify_one();
}

void TrunkWriter::reached(double now)
{
    {
        const std::lock_guard guard(mutex_);
        reached_ = now;
        ++told_;
    }
    wake_.notify_one();
}

void TrunkWriter::endAt(double now)
{
    {
        const std::lock_guard guard(mutex_);
        // The first end stands; a later one is not even counted in told_, so it gives settle()
        // nothing more to wait for.
        if (endAt_)
            return;
        endAt_ = now;
        ++told_;
    }
    wake_.notify_one();
}

void TrunkWriter::settle()
{
    std::unique_lock guard(mutex_);
    // Only what was told before this call is waited for; messages that arrive meanwhile do not
    // prolong the wait.
    const std::uint64_t told = told_;
    settled_.wait(guard, [&] { return handled_ >= told; });
}

void TrunkWriter::run()
{
    std::unique_lock guard(mutex_);
    for (;;) {
        wake_.wait(guard, [&] { return stopping_ || handled_ < told_; });
        // Stopping alone does not end the loop: with told_ at 7 and handled_ at 5, one more pass
        // writes what is left.
        if (handled_ == told_)
            break;
        // The batch is taken under the lock and written without it, so that callStarted() and
        // reached() do not wait for the file.
        const std::vector<PlacedCall> calls = std::exchange(calls_, {});
        const double reached = reached_;
        const std::optional<double> endAt = endAt_;
        const std::uint64_t told = told_;
        guard.unlock();
        write(calls, reached, endAt);
        guard.lock();
        // Set to told, not told_: messages that came in during write() are still to be handled.
        // The count moves on even when the capture has failed, so that settle() returns.
        handled_ = told;
        settled_.notify_all();
    }
    guard.unlock();
    finish();
}

void TrunkWriter::write(const std::vector<PlacedCall> &calls, double reached,
                        std::optional<double> endAt)
{
    if (!stream_)
        return;
    try {
        // The model's time only goes forward, and a call starts no earlier
        // than it was placed: the trunk is written up to each call before
        // it is played, so that only what is still to come is held.
        for (const PlacedCall &placed : calls) {
            if (endAt && placed.now > *endAt)
                break;
            stream_->writeUntil(e1::framesOf(placed.now));
            play(placed);
        }
        if (endAt) {
            stream_->finishAt(e1::framesOf(*endAt));
            // Without a stream, later batches and finish() do nothing.
            stream_.reset();
            written_ = *endAt;
            return;
        }
        stream_->writeUntil(e1::framesOf(reached));
        written_ = reached;
    } catch (const e1::CaptureWriteError &error) {
        fail(error);
    }
}

void TrunkWriter::play(const PlacedCall &placed)
{
    e1::CallPlan plan = planOf(placed.channel, placed.call, placed.seed, variant_);
    double &freeAt = freeAt_[static_cast<std::size_t>(placed.channel)];
    // If the channel's last call ended at 12.0 in the capture, freeAt is 12.2: a call placed at
    // 12.1 starts at 12.2, one placed at 15 starts at 15.
    plan.at = std::max(placed.now, freeAt);
    try {
        const e1::WrittenCall written = stream_->play(plan);
        freeAt = calls::inSeconds(written.end - kCaptureStart) + kBetweenCalls;
    } catch (const std::invalid_argument &error) {
        // Only this call is left out: freeAt keeps its value and the stream stays open for the
        // next ones.
        std::cerr << "ambaro: a call cannot be recorded in " << path_.string() << ": "
                  << error.what() << '\n';
    }
}

void TrunkWriter::finish()
{
    if (!stream_)
        return;
    try {
        stream_->finish();
    } catch (const e1::CaptureWriteError &error) {
        fail(error);
    }
}

void TrunkWriter::fail(const std::exception &error)
{
    std::cerr << "ambaro: the trunk's capture " << path_.string()
              << " could not be written: " << error.what() << '\n';
    // Reached from the constructor before the thread exists, or on the thread itself, so stream_
    // needs no lock.
    stream_.reset();
    failed_ = true;
}

} // namespace ambaro
