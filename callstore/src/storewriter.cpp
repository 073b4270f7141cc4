// SPDX-License-Identifier: Apache-2.0
#include "callstore/storewriter.h"

#include "callstore/callstore.h"
#include "recordingfile.h"
#include "sha256.h"
#include "storable.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace calls {

namespace {
// How long the first of a batch waits for others, so that a busy site's
// calls share a commit (and its sync): what is added is committed within
// this and the commit's own time, well inside a second.
constexpr auto kGatherTime = std::chrono::milliseconds(250);
// Items per transaction, so that a long queue is written in steps.
constexpr std::size_t kMaxBatch = 10'000;
// Hashes of recordings closed before their call was added, kept until it is.
constexpr std::size_t kMaxPendingHashes = 10'000;
} // namespace

// Failing and Dropping return from the switch; Writing leaves it for the sentence at the end. With
// 3 lost calls that reads "the store /x/calls.db is written again; 3 calls were lost".
std::string StoreHealth::message() const
{
    const std::string store = "the store " + file.string();
    switch (state) {
    case State::Failing:
        return "cannot write " + store + ": " + reason;
    case State::Dropping:
        return "cannot write " + store + " fast enough: calls are being lost";
    case State::Writing:
        break;
    }
    return store + " is written again" +
           (dropped > 0 ? "; " + std::to_string(dropped) + " calls were lost" : std::string());
}

// The writer thread's own state: its connection, the outage it reported,
// the hashes waiting for their calls.
class StoreWriter::Worker
{
public:
    // Both arguments are kept as references, so the worker must not outlive them. run() holds it
    // as a local, and the destructor of StoreWriter joins that thread before the members go.
    Worker(const WriterSettings &settings, const WriterCallbacks &callbacks)
        : settings_(settings), callbacks_(callbacks)
    {
    }

    bool failing() const { return failing_; }
    // Has a meaning once fail() has set it, so run() asks failing() first.
    std::chrono::steady_clock::time_point nextAttempt() const { return nextAttempt_; }

    // Opens the store (making it when missing) before any call comes, so
    // that it exists for the program's searches and a failure is known
    // early.
    void open()
    {
        try {
            // A failure here is handled like one in write(): run() sees failing() and waits for
            // the next attempt before it takes a batch.
            openStore();
        } catch (const StoreError &error) {
            fail(error);
        }
    }

    // Commits the batch in one transaction; false, with the batch intact,
    // when the store cannot be written.
    bool write(std::vector<Item> &batch, std::int64_t dropped)
    {
        // The count passed in is a running total, and droppedReported_ is the part already told.
        // The flag keeps this to one report until a write succeeds.
        if (dropped > droppedReported_ && !droppingReported_) {
            droppingReported_ = true;
            report({StoreHealth::State::Dropping, settings_.file, {}, 0});
        }
        std::vector<std::string> refusals;
        // Reading long recordings here keeps the store's write lock short. The hashes found are
        // stored in the batch's items, so a repeated attempt does not compute them again.
        hashRecordings(batch, refusals);
        std::vector<std::pair<StoredCall, bool>> added;
        // The transaction works on a copy. If it fails, pending_ still holds the hashes that
        // apply() took out, and the next attempt finds them again.
        PendingHashes pending = pending_;
        try {
            openStore();
            store_->write([&] {
                // Items are applied in the order they were queued, since later ones may depend on
                // earlier ones: a recording's hash goes to its call when that is stored, and waits
                // in pending when it is not.
                for (const Item &item : batch)
                    std::visit([&](const auto &what) { apply(what, pending, added, refusals); },
                               item.what);
            });
        } catch (const StoreError &error) {
            // Returns before the callbacks, dropping the refusals and added calls gathered so far.
            // The batch will be repeated, and each would otherwise be told twice.
            fail(error);
            return false;
        }
        pending_ = std::move(pending);
        if (failing_ || droppingReported_) {
            // The loss told is what came since the last such report: with 5 told before and a
            // total of 8, it says 3. After an outage without losses it is 0.
            report({StoreHealth::State::Writing, settings_.file, {}, dropped - droppedReported_});
            failing_ = false;
            droppingReported_ = false;
            droppedReported_ = dropped;
        }
        for (const std::string &refusal : refusals) {
            if (callbacks_.refused)
                callbacks_.refused(refusal);
        }
        // Called on the writer's thread after the commit, without mutex_ held, and also for calls
        // the store already had (isNew is false). lastCommitted_ moves on after these callbacks,
        // so a successful flush() finds them done, while a flush() made inside one can only wait
        // out its limit.
        for (const auto &[call, isNew] : added) {
            if (callbacks_.added)
                callbacks_.added(call, isNew);
        }
        return true;
    }

private:
    // Recordings' hashes waiting for their calls, the oldest forgotten first.
    struct PendingHashes
    {
        std::unordered_map<std::string, std::string> byPath;
        // May still name paths that take() has removed from byPath; erasing such a path again does
        // nothing.
        std::deque<std::string> order;

        void put(const std::string &path, const std::string &sha256)
        {
            byPath[path] = sha256;
            order.push_back(path);
            while (order.size() > kMaxPendingHashes) {
                byPath.erase(order.front());
                order.pop_front();
            }
        }
        // Hands a hash out once. An empty result means that none was waiting, and the call is then
        // added without one.
        std::string take(const std::string &path)
        {
            const auto found = byPath.find(path);
            if (found == byPath.end())
                return {};
            std::string sha256 = std::move(found->second);
            byPath.erase(found);
            return sha256;
        }
    };

    void openStore()
    {
        // When the constructor throws, store_ stays empty, so the next attempt opens the store
        // anew.
        if (!store_)
            store_.emplace(settings_.file, CallStore::OpenMode::CreateIfMissing,
                           settings_.busyTimeout, callbacks_.upgradeProgress);
    }

    // Reopened at the next attempt: the file may have been replaced.
    void fail(const StoreError &error)
    {
        store_.reset();
        // Set at each failure, while the report below goes out at the first one: a long outage
        // gives one message, not one for each retry.
        nextAttempt_ = std::chrono::steady_clock::now() + settings_.retryInterval;
        if (!failing_) {
            failing_ = true;
            report({StoreHealth::State::Failing, settings_.file, error.reason(), 0});
        }
    }

    // Hashes, outside the transaction, the recordings closed without one.
    void hashRecordings(std::vector<Item> &batch, std::vector<std::string> &refusals)
    {
        for (Item &item : batch) {
            auto *recording = std::get_if<RecordingItem>(&item.what);
            // A hash given by the caller, or found in an earlier attempt, is kept.
            if (!recording || !recording->sha256.empty())
                continue;
            const detail::RecordingFile file(settings_.recordings, recording->path);
            const detail::Descriptor fd = file.state() == detail::RecordingFile::State::Regular
                                              ? file.openForReading()
                                              : detail::Descriptor();
            const auto hash = fd ? detail::sha256OfDescriptor(fd.get()) : std::nullopt;
            if (hash) {
                recording->sha256 = *hash;
                continue;
            }
            const std::string why = file.state() == detail::RecordingFile::State::Missing
                                        ? std::string("no such file")
                                    : file.problem().empty() ? std::string(std::strerror(errno))
                                                             : file.problem();
            // The item stays in the batch without a hash and apply() passes over it, so one
            // unreadable recording does not hold up the rest.
            refusals.push_back("cannot hash the recording " + recording->path + ": " + why);
        }
    }

    void apply(const CallItem &item, PendingHashes &pending,
               std::vector<std::pair<StoredCall, bool>> &added, std::vector<std::string> &refusals)
    {
        const std::string sha256 =
            item.call.recording.empty() ? std::string() : pending.take(item.call.recording);
        // A refusal is caught for this one call, so that the rest of the batch is still committed.
        // A StoreError goes on to write(), which keeps the whole batch for another attempt.
        try {
            const CallStore::Added stored = store_->add(item.site, item.call, sha256);
            // A call the store already had keeps what it says of its recording.
            if (stored.isNew && !item.recordingFailure.empty())
                store_->setRecordingFailure(stored.id, item.recordingFailure);
            added.push_back(
                {StoredCall{
                     stored.id, item.site, item.call, sha256, std::nullopt, {}, std::nullopt},
                 stored.isNew});
        } catch (const std::invalid_argument &refusal) {
            refusals.push_back("cannot keep the call of " + item.site + " channel " +
                               std::to_string(item.call.channel) + ": " + refusal.what());
        }
    }

    void apply(const RecordingItem &item, PendingHashes &pending,
               std::vector<std::pair<StoredCall, bool>> &, std::vector<std::string> &)
    {
        // A result of 0 means that no stored call took the hash. It waits in pending until apply()
        // for the call asks for it by the same path.
        if (!item.sha256.empty() && store_->setRecordingHash(item.path, item.sha256) == 0)
            pending.put(item.path, item.sha256);
    }

    void apply(const RemovalItem &item, PendingHashes &, std::vector<std::pair<StoredCall, bool>> &,
               std::vector<std::string> &)
    {
        for (const std::int64_t id : item.callIds) {
            // The time tells the two uses apart: recordingsRemoved() gives one, recordingsKept()
            // gives none.
            if (item.when)
                store_->markRecordingRemoved(id, *item.when);
            else
                store_->markRecordingKept(id);
        }
    }

    void apply(const ResumeItem &item, PendingHashes &, std::vector<std::pair<StoredCall, bool>> &,
               std::vector<std::string> &)
    {
        store_->setCaptureResume(item.capture, item.resume);
    }

    void apply(const AlarmItem &item, PendingHashes &, std::vector<std::pair<StoredCall, bool>> &,
               std::vector<std::string> &refusals)
    {
        try {
            if (const auto *interval = std::get_if<livestate::AlarmInterval>(&item.what))
                store_->keepAlarm(item.site, *interval);
            else
                store_->keepErrorCounts(item.site, std::get<livestate::ErrorCounts>(item.what));
        } catch (const std::invalid_argument &refusal) {
            refusals.push_back("cannot keep an alarm of " + item.site + ": " + refusal.what());
        }
    }

    void apply(const TrunkItem &item, PendingHashes &, std::vector<std::pair<StoredCall, bool>> &,
               std::vector<std::string> &)
    {
        store_->closeOpenAlarms(item.site, item.trunk, item.at);
    }

    void report(const StoreHealth &health) const
    {
        if (callbacks_.health)
            callbacks_.health(health);
    }

    const WriterSettings &settings_;
    const WriterCallbacks &callbacks_;
    // Empty before the first successful opening and after each failure.
    std::optional<CallStore> store_;
    // Stays true until a whole batch is written; opening the store again is not enough.
    bool failing_ = false;
    bool droppingReported_ = false;
    std::int64_t droppedReported_ = 0;
    std::chrono::steady_clock::time_point nextAttempt_;
    PendingHashes pending_;
};

// The thread starts inside the initializer list and run() uses the other members at once, so
// thread_ must be the last of them in the class.
StoreWriter::StoreWriter(WriterSettings settings, WriterCallbacks callbacks)
    : settings_(std::move(settings)), callbacks_(std::move(callbacks)), thread_([this] { run(); })
{
}

// Blocks until run() has written the queue or given up at the limit, in which case the remaining
// items are lost. The limit is checked between attempts, so a write under way is finished first.
StoreWriter::~StoreWriter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // One attempt at once, even while failing; retries then go on until
        // the limit.
        hurry_ = true;
        stopBy_ = std::chrono::steady_clock::now() + settings_.exitLimit;
    }
    wake_.notify_all();
    thread_.join();
}

// Checked on the caller's thread, before anything is moved, so a bad record throws here and never
// enters the queue.
void StoreWriter::add(std::string site, CallRecord call, std::string recordingFailure)
{
    detail::checkStorable(site, call);
    enqueue(CallItem{std::move(site), std::move(call), std::move(recordingFailure)});
}

// With an empty sha256 the writer's thread reads the file and computes the hash itself.
void StoreWriter::recordingClosed(std::string path, std::string sha256)
{
    enqueue(RecordingItem{std::move(path), std::move(sha256)});
}

void StoreWriter::recordingsRemoved(std::vector<std::int64_t> callIds, Time when)
{
    enqueue(RemovalItem{std::move(callIds), when});
}

void StoreWriter::recordingsKept(std::vector<std::int64_t> callIds)
{
    enqueue(RemovalItem{std::move(callIds), std::nullopt});
}

void StoreWriter::captureResumes(std::string capture, CaptureResume resume)
{
    {
        const std::lock_guard lock(mutex_);
        // Just the newest item may be overwritten. With resume, resume of one capture a single
        // item remains; with resume, call, resume there are two, so the later position is not
        // committed ahead of the call queued before it. The replaced item keeps its sequence and
        // its place.
        auto *last = queue_.empty() ? nullptr : std::get_if<ResumeItem>(&queue_.back().what);
        if (last && last->capture == capture) {
            last->resume = std::move(resume);
            return;
        }
    }
    // The lock is released by now because enqueue() takes mutex_ itself.
    enqueue(ResumeItem{std::move(capture), std::move(resume)});
}

void StoreWriter::alarmChanged(std::string site, livestate::AlarmInterval interval)
{
    enqueue(AlarmItem{std::move(site), interval});
}

void StoreWriter::errorsCounted(std::string site, livestate::ErrorCounts counts)
{
    enqueue(AlarmItem{std::move(site), counts});
}

void StoreWriter::trunkHeardAgain(std::string site, int trunk, Time at)
{
    enqueue(TrunkItem{std::move(site), trunk, at});
}

void StoreWriter::enqueue(What what)
{
    {
        const std::lock_guard lock(mutex_);
        // The batch being written counts too, since a failure puts it back: with a limit of 5, 2
        // items in flight and 3 queued, the next is dropped and counted. Resume positions are
        // exempt from the limit.
        if (!std::holds_alternative<ResumeItem>(what) &&
            queue_.size() + inFlight_ >= settings_.maxQueued) {
            ++dropped_;
            return;
        }
        // Dropped items get no sequence number, so the numbers in the queue rise without gaps,
        // which flush() and run() rely on.
        queue_.push_back({++lastQueued_, std::chrono::steady_clock::now(), std::move(what)});
    }
    wake_.notify_all();
}

bool StoreWriter::flush(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // Waits for what was queued at the time of the call; items added meanwhile do not prolong it,
    // and dropped ones are not covered.
    const std::uint64_t target = lastQueued_;
    if (lastCommitted_ >= target)
        return true;
    hurry_ = true;
    wake_.notify_all();
    return committed_.wait_for(lock, limit, [&] { return lastCommitted_ >= target; });
}

// True tells that the first attempt is over, not that it worked.
bool StoreWriter::triedOpening(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return committed_.wait_for(lock, limit, [&] { return triedOpening_; });
}

void StoreWriter::run()
{
    Worker worker(settings_, callbacks_);
    worker.open();
    std::unique_lock lock(mutex_);
    triedOpening_ = true;
    committed_.notify_all();
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // An empty queue after this wait means that the writer is stopping. A stop with items left
        // goes on to write them.
        if (queue_.empty())
            break;
        if (worker.failing()) {
            // When stopping, the wait is cut at the limit: with a retry due in 30 seconds and 5
            // left to stop, it ends after 5. New items do not shorten it; flush() and the
            // destructor do, through hurry_.
            const auto due =
                stopping_ ? std::min(worker.nextAttempt(), stopBy_) : worker.nextAttempt();
            wake_.wait_until(lock, due, [&] { return hurry_; });
            if (stopping_ && std::chrono::steady_clock::now() >= stopBy_)
                break;
        } else {
            // Counted from when the oldest item was queued, so items that piled up during a long
            // write go out without further delay.
            wake_.wait_until(lock, queue_.front().queuedAt + kGatherTime,
                             [&] { return hurry_ || stopping_; });
        }
        // Cleared before the lock is released, so a flush() made during the write hurries the next
        // round.
        hurry_ = false;
        const auto taken = static_cast<std::ptrdiff_t>(std::min(queue_.size(), kMaxBatch));
        // The items are moved out so that the write runs without the lock and callers of add() do
        // not wait for the disk. A queue of 25,000 goes in batches of 10,000, 10,000 and 5,000.
        std::vector<Item> batch(std::make_move_iterator(queue_.begin()),
                                std::make_move_iterator(queue_.begin() + taken));
        queue_.erase(queue_.begin(), queue_.begin() + taken);
        inFlight_ = batch.size();
        const std::int64_t dropped = dropped_;
        lock.unlock();
        const bool written = worker.write(batch, dropped);
        lock.lock();
        inFlight_ = 0;
        if (written) {
            // The batch is in rising sequence, so its last number covers all of it.
            lastCommitted_ = batch.back().sequence;
            committed_.notify_all();
        } else {
            // Put back in front, ahead of what was queued meanwhile, which keeps the sequence
            // rising.
            queue_.insert(queue_.begin(), std::make_move_iterator(batch.begin()),
                          std::make_move_iterator(batch.end()));
        }
    }
}

} // namespace calls
