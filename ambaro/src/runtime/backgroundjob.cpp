/*
 * Runs posted jobs one by one on a single thread through the slot job_, which stays full while its
 * job runs, so that post() and wait() both block until the thread empties it under the mutex.
 */
#include "runtime/backgroundjob.h"

namespace ambaro {

BackgroundJob::BackgroundJob() : thread_([this] { run(); }) {}

BackgroundJob::~BackgroundJob()
{
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundJob::post(std::function<void()> job)
{
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [this] { return !job_; });
    job_ = std::move(job);
    changed_.notify_all();
}

void BackgroundJob::wait()
{
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [this] { return !job_; });
}

void BackgroundJob::run()
{
    std::unique_lock guard(mutex_);
    for (;;) {
        changed_.wait(guard, [this] { return stopping_ || job_; });
        // Stopping alone does not end the thread: a job still in the slot runs first.
        if (!job_)
            return;
        guard.unlock();
        job_();
        guard.lock();
        job_ = nullptr;
        changed_.notify_all();
    }
}

} // namespace ambaro
