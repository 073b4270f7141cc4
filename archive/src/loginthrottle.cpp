// SPDX-License-Identifier: Apache-2.0
#include "archive/loginthrottle.h"

namespace archive {

LoginThrottle::LoginThrottle(int allowed, std::chrono::seconds window)
    : allowed_(allowed), window_(window)
{
}

bool LoginThrottle::refused(const std::string &address, Clock::time_point now)
{
    const std::lock_guard lock(mutex_);
    forgetOld(now);
    const auto found = failures_.find(address);
    return found != failures_.end() && static_cast<int>(found->second.size()) >= allowed_;
}

void LoginThrottle::failed(const std::string &address, Clock::time_point now)
{
    const std::lock_guard lock(mutex_);
    forgetOld(now);
    failures_[address].push_back(now);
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
