// SPDX-License-Identifier: Apache-2.0
#include "archivesender/livefeed.h"

#include "archiveanswers.h"
#include "archiveclient.h"
#include "calljson/alarmjson.h"
#include "callstore/callstore.h"
#include "livestate/statusjson.h"

#include <csignal>
#include <pthread.h>

namespace archivesender {

using nlohmann::json;

namespace {

calls::Time nowTime()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The ids of a list in the archive's answer ({"taken_alarms": […]}).
std::set<std::int64_t> idsIn(const Reply &reply, const char *name)
{
    // Parsing with exceptions off turns a malformed body into a value that is not an object. The
    // set then stays empty, and no row is marked as sent.
    std::set<std::int64_t> ids;
    const json answer = json::parse(reply.body, nullptr, false);
    if (!answer.is_object() || !answer.contains(name) || !answer[name].is_array())
        return ids;
    for (const json &id : answer[name])
        if (id.is_number_integer())
            ids.insert(id.get<std::int64_t>());
    return ids;
}

// Filters the rows that were sent, so an id the archive names that was not among them has no
// effect.
template <typename Row>
std::vector<Row> taken(const std::vector<Row> &rows, const std::set<std::int64_t> &ids)
{
    std::vector<Row> kept;
    for (const Row &row : rows)
        if (ids.contains(row.id))
            kept.push_back(row);
    return kept;
}

} // namespace

// The thread starts inside the initializer list and run() uses the other members at once, so they
// must be declared before thread_.
LiveFeed::LiveFeed(LiveFeedSettings settings)
    : settings_(std::move(settings)),
      // A connection a request: the archive's connections are a fixed pool,
      // and a feed that kept one would hold one of its threads for good.
      client_(std::make_unique<ArchiveClient>(settings_.url, settings_.token, settings_.timeout,
                                              false)),
      thread_([this] { run(); })
{
}

LiveFeed::~LiveFeed()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex, so that run() cannot miss it between testing stopping_ and going to
        // sleep.
        stopping_ = true;
    }
    client_->stop();
    wake_.notify_all();
    thread_.join();
}

// Merges a trunk's news into two maps by number: whole_ keeps the full state for a snapshot,
// changed_ what came since the last body was built. News without a trunk number throws before
// either map is touched.
void LiveFeed::update(const json &trunk)
{
    const std::lock_guard lock(mutex_);
    const int number = trunk.at("trunk").get<int>();
    for (auto *kept : {&whole_, &changed_}) {
        json &merged = (*kept)[number];
        if (merged.is_null())
            merged = trunk;
        else
            livestate::mergeTrunkJson(merged, trunk);
    }
}

// Builds the body under the mutex but reads the store and posts without it, so update() does not
// wait for the archive. True with nothing to send counts as success in run(), which then goes on
// to the alarms.
bool LiveFeed::sendStates(bool heartbeatDue)
{
    json body;
    {
        const std::lock_guard lock(mutex_);
        if (!snapshotDue_ && changed_.empty() && !heartbeatDue)
            return true;
        json trunks = json::array();
        for (const auto &[number, trunk] : snapshotDue_ ? whole_ : changed_)
            trunks.push_back(trunk);
        body = {{"snapshot", snapshotDue_}, {"trunks", trunks}};
        // Cleared before the request, so that news arriving during it stays for the next pass. If
        // the request fails, nothing is lost: whole_ has the same changes and goes as a snapshot.
        changed_.clear();
    }
    if (!settings_.store.empty()) {
        try {
            calls::CallStore &kept = store();
            // Both counts are read before the key is made, so an error in either leaves the body
            // without an outbox.
            body["outbox"] = {{"calls", kept.unsentCount()},
                              {"recordings", kept.unsentRecordingCount()}};
        } catch (const calls::StoreError &) {
            // The outbox untold this time; the state goes all the same.
            store_.reset();
        }
    }
    const bool took = client_->postJson("/api/sites/live", body.dump()).status == 200;
    const std::lock_guard lock(mutex_);
    // What did not go goes whole next time.
    snapshotDue_ = !took;
    if (took)
        ++statesSent_;
    return took;
}

// False means that the archive failed, which makes run() back off. Trouble with the store returns
// true and keeps the usual interval.
bool LiveFeed::sendAlarms()
{
    if (settings_.store.empty())
        return true;
    try {
        calls::CallStore &store = this->store();
        const auto alarms = store.unsentAlarms(settings_.batch);
        const auto counts = store.unsentErrorCounts(settings_.batch);
        if (alarms.empty() && counts.empty())
            return true;
        const Reply reply =
            client_->postJson("/api/sites/alarms", calls::alarmsJson(alarms, counts).dump());
        if (reply.status != 200)
            return false;
        const calls::Time when = nowTime();
        // Marked only after the archive's answer, and only the rows it names: the others stay
        // unsent and go with a later pass.
        store.markAlarmsSent(taken(alarms, idsIn(reply, "taken_alarms")), when);
        store.markErrorCountsSent(taken(counts, idsIn(reply, "taken_counts")), when);
        ++alarmsSent_;
        return true;
    } catch (const calls::StoreError &) {
        // Tried again at the next pass, on a connection made anew.
        store_.reset();
        return true;
    }
}

// Opens the store on first use and keeps the connection. The callers first check that a store is
// set, and drop the connection on a StoreError, so the next call opens it again.
calls::CallStore &LiveFeed::store()
{
    if (!store_)
        store_.emplace(settings_.store, calls::CallStore::OpenMode::MustExist);
    return *store_;
}

void LiveFeed::run()
{
    // A connection the archive closed is a write that fails, not a signal.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    pthread_setname_np(pthread_self(), "live-feed");

    auto pause = settings_.firstPause;
    // One heartbeat in the past, so the first pass sends even when no trunk has changed.
    auto lastHeard = std::chrono::steady_clock::now() - settings_.heartbeat;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // sendStates() takes the same mutex, so holding it here would deadlock.
        lock.unlock();
        const auto now = std::chrono::steady_clock::now();
        const bool states = sendStates(now - lastHeard >= settings_.heartbeat);
        // Alarms are tried only once the states went, which spares an archive that is down a
        // second request.
        const bool alarms = states && sendAlarms();
        if (states)
            lastHeard = now;
        lock.lock();
        const bool failed = !states || !alarms;
        // Only stopping ends the wait early. Updates do not, so those within one interval merge
        // into one body.
        wake_.wait_for(lock, failed ? pause : settings_.interval, [this] { return stopping_; });
        // Doubled after it was used: with a first pause of 1 s and a longest of 10 s, failures in
        // a row wait 1, 2, 4, 8, then 10 s. One success starts over.
        pause = failed ? std::min(pause * 2, settings_.longestPause) : settings_.firstPause;
    }
}

} // namespace archivesender
