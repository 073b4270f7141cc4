// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "model/callplan.h"

#include "e1/writer/capturestream.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ambaro {

// Writes the trunk of the first simulated board as an e1-tracer capture on
// a thread of its own, so that the model never waits for the file itself:
// the model only tells it of each call it places and of the model time it
// has reached, and the thread plays the calls with e1's capture writer and
// writes the trunk up to that time (at high speeds behind, as far as the
// model lets it fall: written() says where it is). Capture time counts from
// model time 0.
//
// Each call is played in the boards' R2 variant with the same direction,
// numbers, register order, B signal, ringing, conversation (the synthesised
// voices) and clearing, so that a capture board of that variant replaying
// the file raises the same events port by port. The writer's register takes its own time: a call
// starts in the capture when the model placed it or, if later, once the channel's previous call has
// ended there.
class TrunkWriter
{
public:
    // Creates the file for a trunk of the variant; failed() tells when it
    // cannot be.
    TrunkWriter(std::filesystem::path path, const e1::R2Variant &variant);
    // Unless the capture has ended, writes every call placed to its end,
    // and half a second more, and closes the file.
    ~TrunkWriter();

    TrunkWriter(const TrunkWriter &) = delete;
    TrunkWriter &operator=(const TrunkWriter &) = delete;

    // A call the model places on channel (0-based over all boards) at model
    // time now; calls of other boards are not on this trunk.
    void callStarted(int channel, const CallSpec &call, std::uint64_t seed, double now);
    // The model has reached model time now: the trunk is written up to it.
    void reached(double now);
    // The capture ends at model time now: the trunk is written up to it and
    // the file closed there, calls still going cut short; nothing more is
    // written.
    void endAt(double now);
    // The model time up to which the file holds the trunk.
    double written() const { return written_.load(); }
    // Waits until the file holds what the thread has been told.
    void settle();
    // The file could not be created or written (the thread has said so on
    // standard error, naming it); nothing more is written.
    bool failed() const { return failed_.load(); }

private:
    struct PlacedCall
    {
        int channel = 0;
        CallSpec call;
        std::uint64_t seed = 0;
        double now = 0;
    };

    void run();
    void write(const std::vector<PlacedCall> &calls, double reached, std::optional<double> endAt);
    void play(const PlacedCall &placed);
    void finish();
    void fail(const std::exception &error);

    std::filesystem::path path_;
    const e1::R2Variant &variant_;
    // The thread's own: the capture (none once it failed) and when each
    // channel is free again in it, seconds from its start.
    std::unique_ptr<e1::CaptureStream> stream_;
    std::vector<double> freeAt_;
    std::atomic<bool> failed_ = false;
    std::atomic<double> written_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable settled_;
    std::vector<PlacedCall> calls_;
    double reached_ = 0;
    std::optional<double> endAt_;
    std::uint64_t told_ = 0;
    std::uint64_t handled_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ambaro
