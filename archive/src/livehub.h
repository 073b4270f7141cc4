// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace archive {

// What the archive knows of each site right now: when it was last heard,
// what its outbox holds, and the latest state of each of its trunks, as its
// live feed told it (livestate's JSON, merged), to whichever server of the
// archive's it came. The page's streams wait here for changes. Thread-safe.
class LiveHub final
{
public:
    using Clock = std::chrono::system_clock;
    struct Site
    {
        std::string name;
        std::optional<Clock::time_point> lastContact;
        std::int64_t callsWaiting = 0;
        std::int64_t recordingsWaiting = 0;
        std::map<int, nlohmann::json> trunks;
    };
    // A site and the trunks that changed; none: only its contact.
    using Changes = std::map<std::string, std::set<int>>;

    // At most `mostStreams` of the page's streams at once, each holding a
    // connection's thread; a site not heard for `silence` is silent.
    LiveHub(int mostStreams, std::chrono::seconds silence);

    // The sites the archive has now, some perhaps never heard: those not
    // known yet are added, not heard.
    void know(const std::vector<std::string> &names);
    // A site as the database keeps it now: kept by this server's feed, or
    // read back when any server kept it (liverows.h). Its last contact
    // orders what is taken, whichever server's it is and whenever it
    // arrives: an older one is left; what differs from the known is a change
    // the streams are told, so the same state taken twice is told once.
    // False when nothing was new.
    bool take(Site site);

    std::vector<Site> sites() const;
    bool silent(const Site &site, Clock::time_point now) const;

    // A stream of the page begins, unless as many as allowed are open.
    bool openStream();
    void closeStream();
    int streams() const;
    // Waits until something changed after `seen`, `deadline` passed or the
    // hub stops: what changed meanwhile is added to `changes`; the newest
    // change's number.
    std::uint64_t waitForChanges(std::uint64_t seen, std::chrono::steady_clock::time_point deadline,
                                 Changes &changes);
    std::uint64_t newest() const;
    // Ends every stream's wait: the server stops.
    void stop();
    bool stopping() const;

private:
    void changed(const std::string &site, std::set<int> trunks);

    const int mostStreams_;
    const std::chrono::seconds silence_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::string, Site> sites_;
    // The latest changes, numbered; a stream that fell further behind
    // takes every site again.
    std::deque<std::pair<std::uint64_t, std::pair<std::string, std::set<int>>>> changes_;
    std::uint64_t newest_ = 0;
    int streams_ = 0;
    bool stopping_ = false;
};

} // namespace archive
