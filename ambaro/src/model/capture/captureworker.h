// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "model/capture/capturedecoding.h"
#include "model/capture/replaybatch.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

namespace ambaro {

// Decodes one capture board's capture on a thread of its own, up to the
// latest model time asked, so that decoding never holds the engine's lock;
// what it decoded waits for the engine's thread to take it, and the thread
// decodes no further than kPassesAhead passes beyond what was taken (the
// model may hold its time for its consumers). It never takes the engine's
// lock, so the engine's thread may wait for it while holding it.
class CaptureWorker
{
public:
    static constexpr std::size_t kPassesAhead = 8;

    // The decoding is opened, and from now on touched only by the thread.
    explicit CaptureWorker(CaptureDecoding &decoding);
    // Makes the decoding in progress stop early, and ends the thread.
    ~CaptureWorker();

    CaptureWorker(const CaptureWorker &) = delete;
    CaptureWorker &operator=(const CaptureWorker &) = delete;

    // Asks for the capture up to model time now; returns at once. A time
    // asked while the thread is busy replaces the one it has not begun.
    void decodeUntil(double now);
    // What has been decoded and not taken yet, in order; returns at once.
    ReplayBatch take();
    // Waits until everything asked has been decoded, or until the thread
    // waits for what it decoded to be taken; true in the first case.
    bool finish();

private:
    void run();

    CaptureDecoding &decoding_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<double> asked_;
    bool busy_ = false;
    bool full_ = false;
    bool stopping_ = false;
    ReplayBatch decoded_;
    std::thread thread_;
};

} // namespace ambaro
