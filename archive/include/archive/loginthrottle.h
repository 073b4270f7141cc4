// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace archive {

// Failed logins per address: after `allowed` failures within `window`, the
// address is refused until the oldest of them is older than the window.
class LoginThrottle final
{
public:
    using Clock = std::chrono::steady_clock;

    LoginThrottle(int allowed, std::chrono::seconds window);

    // A login from the address starts at `now`: false when the address is
    // refused. An attempt counts as failed from its start, so that attempts
    // made side by side cannot all pass before any of them has failed.
    bool attempt(const std::string &address, Clock::time_point now);
    // The attempt that started at `start` succeeded: it no longer counts.
    void succeeded(const std::string &address, Clock::time_point start);

private:
    void forgetOld(Clock::time_point now);

    int allowed_;
    std::chrono::seconds window_;
    std::mutex mutex_;
    std::map<std::string, std::deque<Clock::time_point>> failures_;
};

} // namespace archive
