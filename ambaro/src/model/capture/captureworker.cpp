// SPDX-License-Identifier: Apache-2.0
#include "model/capture/captureworker.h"

#include <utility>

namespace ambaro {

// The thread may use the other members as soon as it starts, so thread_ is declared last and built
// after them.
CaptureWorker::CaptureWorker(CaptureDecoding &decoding)
    : decoding_(decoding), thread_([this] { run(); })
{
}

CaptureWorker::~CaptureWorker()
{
    decoding_.cancel();
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void CaptureWorker::decodeUntil(double now)
{
    {
        std::lock_guard guard(mutex_);
        asked_ = now;
    }
    changed_.notify_all();
}

ReplayBatch CaptureWorker::take()
{
    ReplayBatch taken;
    {
        std::lock_guard guard(mutex_);
        // Leaves passes at zero, which is what a full worker waits for.
        taken = std::exchange(decoded_, {});
    }
    changed_.notify_all();
    return taken;
}

bool CaptureWorker::finish()
{
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [this] { return stopping_ || full_ || (!asked_ && !busy_); });
    return !full_;
}

void CaptureWorker::run()
{
    ReplayBatch batch;
    std::unique_lock guard(mutex_);
    for (;;) {
        changed_.wait(guard, [this] { return stopping_ || asked_; });
        if (stopping_)
            return;
        // The request is cleared and busy_ set under one lock, so finish() cannot look in between
        // and take the work as done.
        const double until = *std::exchange(asked_, std::nullopt);
        busy_ = true;
        bool done = false;
        while (!done && !stopping_) {
            // Unlocked while decoding, so the engine's thread can ask and take meanwhile; batch is
            // used by this thread alone.
            guard.unlock();
            done = decoding_.decodeUntil(until, batch);
            guard.lock();
            // Handed over pass by pass, so a long stretch is raised as it is decoded.
            decoded_.takeFrom(batch);
            full_ = decoded_.passes >= kPassesAhead;
            if (full_) {
                changed_.notify_all();
                // With 8 passes untaken the thread stops here. The notification before it wakes
                // finish(), whose caller must take before decoding goes on.
                changed_.wait(guard, [this] { return stopping_ || decoded_.passes == 0; });
                full_ = false;
            }
        }
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace ambaro
