// SPDX-License-Identifier: Apache-2.0
#include "trunkstatus.h"

#include "livestate/metrics.h"
#include "livestate/statusjson.h"
#include "outputfile/replacementfile.h"

#include <cstdio>
#include <cstring>

namespace e1decode {

namespace {

constexpr auto kFileInterval = std::chrono::seconds(1);
// Also the pace of the loop in run(): files are written at the first pass that finds their second
// has gone by.
constexpr auto kChangeInterval = std::chrono::milliseconds(250);

// Written whole, or the file keeps what it had; a failure is told once
// per file and run, and the run goes on: these files are for watching.
void replace(const std::filesystem::path &file, const std::string &text, bool &told)
{
    // Each step runs only if those before it returned 0, so a text that failed to be written or
    // flushed is never committed over the old file.
    outputfile::ReplacementFile replacement(file);
    int error = replacement.open();
    if (error == 0)
        error = replacement.write(text);
    if (error == 0)
        error = replacement.flush();
    if (error == 0)
        error = replacement.commit();
    if (error != 0 && !told)
        std::fprintf(stderr, "e1decode: cannot write %s: %s\n", file.c_str(), std::strerror(error));
    told = told || error != 0;
}

} // namespace

// thread_ is the last member declared and so the last one built: run() starts at once and uses the
// mutex, the trunk and the flags, which must exist by then.
TrunkStatus::TrunkStatus(Outputs outputs, std::string name, bool follow)
    : outputs_(std::move(outputs)), follow_(follow),
      trunk_(0, std::move(name),
             {[this](const livestate::AlarmInterval &interval) { keep(interval); },
              [this](const livestate::ErrorCounts &counts) { keep(counts); }}),
      thread_([this] { run(); })
{
}

TrunkStatus::~TrunkStatus()
{
    // finish() takes mutex_ itself, so it has to be called before the lock below. The thread is
    // joined while the members it uses are still alive.
    finish();
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// Called back by trunk_, which this class uses with mutex_ held; locking it again here would
// deadlock.
void TrunkStatus::keep(const livestate::AlarmInterval &interval)
{
    if (outputs_.store)
        outputs_.store->alarmChanged(outputs_.site, interval);
}

void TrunkStatus::keep(const livestate::ErrorCounts &counts)
{
    if (outputs_.store)
        outputs_.store->errorsCounted(outputs_.site, counts);
}

void TrunkStatus::event(const e1::Event &event)
{
    const std::lock_guard lock(mutex_);
    if (finished_)
        return;
    // Has to come before heard_ is set below, since an empty heard_ is what marks the first event.
    if (!heard_ && outputs_.store)
        outputs_.store->trunkHeardAgain(outputs_.site, trunk_.number(), event.time);
    // The newest time only moves forward: after an event at 10, one at 8 leaves heard_ and
    // heardAt_ alone, though trunk_ still gets it with its own time 8.
    if (!heard_ || event.time > *heard_) {
        heard_ = event.time;
        heardAt_ = std::chrono::steady_clock::now();
    }
    const int side = e1::sideIndex(event.side);
    switch (event.kind) {
    case e1::EventKind::LineSignal:
        trunk_.lineSignal(event.time, side, event.channel, event.value);
        break;
    case e1::EventKind::Digit:
        trunk_.digit(event.time, side, event.channel, static_cast<char>(event.value));
        break;
    case e1::EventKind::CallerId:
        trunk_.callerId(event.time, side, event.channel, event.text);
        break;
    case e1::EventKind::LoggerStatus:
        trunk_.loggerStatus(event.time, event.channel, event.value);
        break;
    case e1::EventKind::Alarm:
        // CRC-4 errors arrive as an alarm event but carry a count rather than an on or off state.
        // Both calls number the sides from 1, unlike the signalling calls above, which pass the
        // index as it is.
        if (event.value == e1::alarm::Crc4Errors)
            trunk_.crcErrors(event.time, side + 1, event.count);
        else
            trunk_.alarm(event.time, side + 1, event.value, event.on);
        break;
    case e1::EventKind::Error:
        break;
    }
}

void TrunkStatus::registerEnded(const calls::CallRecord &call)
{
    const std::lock_guard lock(mutex_);
    // The call's seizure time stands in when no event has been heard yet.
    if (!finished_)
        trunk_.callIdentified(heard_.value_or(call.seizure), call.channel, call.direction,
                              call.callingNumberRestricted ? "restricted" : call.callingNumber,
                              call.dialledNumber);
}

void TrunkStatus::finish()
{
    const std::lock_guard lock(mutex_);
    if (finished_)
        return;
    // Set before now() is asked, which then returns the last time heard; otherwise a followed
    // trunk's end would be moved on by the clock.
    finished_ = true;
    if (heard_)
        trunk_.finish(now());
    writeFiles(now());
}

calls::Time TrunkStatus::now() const
{
    if (!heard_)
        return 0;
    if (!follow_ || finished_)
        return *heard_;
    // The steady clock keeps changes of the system's time out of this. An event heard 250 ms ago
    // gives its own time plus 250,000 microseconds.
    const auto since = std::chrono::steady_clock::now() - heardAt_;
    return *heard_ + std::chrono::duration_cast<std::chrono::microseconds>(since).count();
}

// Both callers hold mutex_, so event() waits while the files are written, and programMetrics must
// not call back into this object's locking methods.
void TrunkStatus::writeFiles(calls::Time now)
{
    if (outputs_.status)
        replace(*outputs_.status, livestate::trunkJson(trunk_, now).dump(2) + "\n", statusTold_);
    if (outputs_.metrics) {
        livestate::Exposition metrics;
        livestate::addTrunkMetrics(metrics, trunk_, {{"site", outputs_.site}});
        if (outputs_.programMetrics)
            outputs_.programMetrics(metrics);
        replace(*outputs_.metrics, metrics.text(), metricsTold_);
    }
}

void TrunkStatus::run()
{
    // The lock is held for the whole loop except while wait_for sleeps, which is when events get
    // in.
    std::unique_lock lock(mutex_);
    // Due at once, so the first pass writes the files without waiting a second.
    auto nextFiles = std::chrono::steady_clock::now();
    while (!stopping_) {
        const auto wall = std::chrono::steady_clock::now();
        if (heard_ && !finished_ && follow_)
            trunk_.tick(now());
        // Not tied to finished_, so changes made by finish() can still go out. The lock keeps the
        // version from moving between the update and the line that notes it as sent.
        if (outputs_.changed && trunk_.version() > versionSent_) {
            outputs_.changed(livestate::trunkJson(trunk_, now(), versionSent_));
            versionSent_ = trunk_.version();
        }
        if (wall >= nextFiles && !finished_) {
            writeFiles(now());
            // Counted from this pass, not from the time it was due, so a late pass is not followed
            // by a burst of writes.
            nextFiles = wall + kFileInterval;
        }
        // The predicate is checked before sleeping too, so a stop set while this pass was working
        // is not missed.
        wake_.wait_for(lock, kChangeInterval, [this] { return stopping_; });
    }
}

} // namespace e1decode
