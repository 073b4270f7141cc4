// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "livehub.h"

#include <memory>
#include <string>
#include <thread>

namespace archive {

// Keeps this server's hub in step with every site's state, whichever of the
// archive's servers a site's feed reached: it listens on the live channel
// (liverows.h) on a connection of its own, in a thread of its own, and
// reads back each site named there into the hub, whose streams are told as
// if the feed had come here. A connection lost is opened again, and every
// site read again, since what was told meanwhile is lost.
class LiveListener final
{
public:
    // Listening, and every site read, when it returns; throws when the
    // database cannot be reached.
    LiveListener(std::string connectionString, LiveHub &hub);
    ~LiveListener();
    LiveListener(const LiveListener &) = delete;
    LiveListener &operator=(const LiveListener &) = delete;

private:
    struct Listening;

    // Connects, listens, and reads every site.
    void listen();
    void serve();
    // Waits until the connection has something or the listener stops:
    // false when it stops.
    bool waitForNotifications();
    void readNamedSites();
    // Waits `delay` unless the listener stops meanwhile: false when it stops.
    bool pause(std::chrono::milliseconds delay);

    const std::string connectionString_;
    LiveHub &hub_;
    std::unique_ptr<Listening> listening_;
    // Written to when the listener stops.
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace archive
