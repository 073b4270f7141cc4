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

    bool refused(const std::string &address, Clock::time_point now);
    void failed(const std::string &address, Clock::time_point now);

private:
    void forgetOld(Clock::time_point now);

    int allowed_;
    std::chrono::seconds window_;
    std::mutex mutex_;
    std::map<std::string, std::deque<Clock::time_point>> failures_;
};

} // namespace archive
