// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <chrono>

namespace archivesender {

// The pauses between attempts while the archive cannot be reached: the
// first, then each twice the one before, up to the longest; a success
// starts them again from the first.
class RetryPause final
{
public:
    RetryPause(std::chrono::milliseconds first, std::chrono::milliseconds longest)
        : first_(first), longest_(longest), next_(first)
    {
    }

    // The pause before the next attempt after a failure.
    std::chrono::milliseconds afterFailure()
    {
        const auto pause = next_;
        next_ = std::min(next_ * 2, longest_);
        return pause;
    }
    void afterSuccess() { next_ = first_; }

private:
    std::chrono::milliseconds first_;
    std::chrono::milliseconds longest_;
    std::chrono::milliseconds next_;
};

} // namespace archivesender
