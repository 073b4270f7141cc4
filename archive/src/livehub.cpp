// SPDX-License-Identifier: Apache-2.0
#include "livehub.h"

namespace archive {

namespace {
// Holds the latest state of each site in memory and hands numbered changes to waiting streams, all
// under one mutex. take() compares an incoming state with the known one, stores it and passes the
// trunks that differ to changed(), which queues them and wakes the waiters. waitForChanges() gives
// a stream the trunks touched after the number it passes in; the states themselves come from
// sites().
constexpr std::size_t kChangesKept = 10'000;
} // namespace

LiveHub::LiveHub(int mostStreams, std::chrono::seconds silence)
    : mostStreams_(mostStreams), silence_(silence)
{
}

void LiveHub::know(const std::vector<std::string> &names)
{
    const std::lock_guard lock(mutex_);
    for (const std::string &name : names)
        sites_[name].name = name;
}

// Call with mutex_ held: it takes no lock itself, and locking again from take() would be
// undefined, since std::mutex is not recursive.
void LiveHub::changed(const std::string &site, std::set<int> trunks)
{
    changes_.push_back({++newest_, {site, std::move(trunks)}});
    while (changes_.size() > kChangesKept)
        changes_.pop_front();
    wake_.notify_all();
}

bool LiveHub::take(Site site)
{
    const std::lock_guard lock(mutex_);
    Site &known = sites_[site.name];
    // An equal contact time goes on to the comparison, while a state without any contact cannot
    // replace one that has been heard.
    if (known.lastContact && (!site.lastContact || *site.lastContact < *known.lastContact))
        return false;
    std::set<int> touched;
    for (const auto &[number, trunk] : known.trunks) {
        const auto now = site.trunks.find(number);
        if (now == site.trunks.end() || now->second != trunk)
            touched.insert(number);
    }
    for (const auto &[number, trunk] : site.trunks)
        if (!known.trunks.contains(number))
            touched.insert(number);
    const bool same = touched.empty() && known.lastContact == site.lastContact &&
                      known.callsWaiting == site.callsWaiting &&
                      known.recordingsWaiting == site.recordingsWaiting;
    const std::string name = site.name;
    known = std::move(site);
    if (same)
        return false;
    changed(name, std::move(touched));
    return true;
}

std::vector<LiveHub::Site> LiveHub::sites() const
{
    const std::lock_guard lock(mutex_);
    std::vector<Site> copy;
    for (const auto &[name, site] : sites_)
        copy.push_back(site);
    return copy;
}

bool LiveHub::silent(const Site &site, Clock::time_point now) const
{
    return !site.lastContact || now - *site.lastContact > silence_;
}

bool LiveHub::openStream()
{
    const std::lock_guard lock(mutex_);
    if (streams_ >= mostStreams_ || stopping_)
        return false;
    ++streams_;
    return true;
}

void LiveHub::closeStream()
{
    const std::lock_guard lock(mutex_);
    --streams_;
}

int LiveHub::streams() const
{
    const std::lock_guard lock(mutex_);
    return streams_;
}

std::uint64_t LiveHub::waitForChanges(std::uint64_t seen,
                                      std::chrono::steady_clock::time_point deadline,
                                      Changes &changes)
{
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, deadline, [&] { return stopping_ || newest_ > seen; });
    // Numbers in the queue have no gaps, so its front shows what was dropped: with seen 5, a front
    // of 6 continues exactly, but a front of 7 means change 6 is gone.
    if (!changes_.empty() && changes_.front().first > seen + 1) {
        // Fell behind what is kept: every site, whole.
        for (const auto &[name, site] : sites_)
            for (const auto &[number, trunk] : site.trunks)
                changes[name].insert(number);
    }
    for (const auto &[number, change] : changes_)
        if (number > seen)
            changes[change.first].insert(change.second.begin(), change.second.end());
    // Read under the same lock as the changes, so passing it as the next `seen` neither skips nor
    // repeats one.
    return newest_;
}

std::uint64_t LiveHub::newest() const
{
    const std::lock_guard lock(mutex_);
    return newest_;
}

void LiveHub::stop()
{
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
}

bool LiveHub::stopping() const
{
    const std::lock_guard lock(mutex_);
    return stopping_;
}

} // namespace archive
