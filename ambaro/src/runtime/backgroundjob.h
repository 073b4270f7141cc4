#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ambaro {

// A thread of its own that runs one job at a time: post() hands it a job,
// wait() returns once the last one posted has run. Work done there stays
// out of the engine's lock; the job must not take that lock, so that the
// engine's thread may wait for it while holding it.
class BackgroundJob
{
public:
    BackgroundJob();
    // Waits for the job in hand, then ends the thread.
    ~BackgroundJob();

    BackgroundJob(const BackgroundJob &) = delete;
    BackgroundJob &operator=(const BackgroundJob &) = delete;

    // Waits for the previous job first: one job is in hand at most.
    void post(std::function<void()> job);
    void wait();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ambaro
