// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/database.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace archive {

// Failed logins by a key (the client's address, or the user's name): after
// `allowed` failures within `window`, the key is refused until the oldest
// of them is older than the window. They are counted in the database
// (`login_attempts`), so that every server over it refuses alike.
class LoginThrottle final
{
public:
    using Clock = std::chrono::system_clock;
    enum class CountedBy { Address, Name };

    LoginThrottle(Database &database, CountedBy countedBy, int allowed,
                  std::chrono::seconds window);

    // A login by the key starts at `now`: none when the key is refused, else
    // the attempt, which counts as failed from its start, so that attempts
    // made side by side, on any server, cannot all pass before any of them
    // has failed.
    std::optional<std::int64_t> attempt(const std::string &key, Clock::time_point now);
    // The attempt succeeded: it no longer counts.
    void succeeded(std::int64_t attempt);

private:
    Database &database_;
    const char *countedBy_;
    int allowed_;
    std::chrono::seconds window_;
};

} // namespace archive
