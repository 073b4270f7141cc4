// SPDX-License-Identifier: Apache-2.0
#include "archive/loginthrottle.h"

#include <algorithm>

namespace archive {

LoginThrottle::LoginThrottle(int allowed, std::chrono::seconds window)
    : allowed_(allowed), window_(window)
{
}

bool LoginThrottle::attempt(const std::string &address, Clock::time_point now)
{
    const std::lock_guard lock(mutex_);
    forgetOld(now);
    auto &times = failures_[address];
    if (static_cast<int>(times.size()) >= allowed_)
        return false;
    times.push_back(now);
    return true;
}

void LoginThrottle::succeeded(const std::string &address, Clock::time_point start)
{
    const std::lock_guard lock(mutex_);
    const auto found = failures_.find(address);
    if (found == failures_.end())
        return;
    auto &times = found->second;
    if (const auto at = std::find(times.begin(), times.end(), start); at != times.end())
        times.erase(at);
    if (times.empty())
        failures_.erase(found);
}

// Also drops addresses without recent failures, so the map stays as small
// as the last window's attackers.
void LoginThrottle::forgetOld(Clock::time_point now)
{
    for (auto entry = failures_.begin(); entry != failures_.end();) {
        auto &times = entry->second;
        while (!times.empty() && now - times.front() >= window_)
            times.pop_front();
        entry = times.empty() ? failures_.erase(entry) : std::next(entry);
    }
}

} // namespace archive
