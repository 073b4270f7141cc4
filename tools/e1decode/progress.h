// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace e1decode {

// Shows how far a file has been decoded on standard error, when that is a
// terminal, at most a few times a second.
class Progress final
{
public:
    Progress(std::string name, std::uintmax_t size);
    ~Progress();
    void update(std::uintmax_t position);

private:
    std::string name_;
    std::uintmax_t size_;
    bool shown_ = false;
    bool enabled_;
    std::chrono::steady_clock::time_point next_;
};

} // namespace e1decode
