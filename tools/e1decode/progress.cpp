// SPDX-License-Identifier: Apache-2.0
#include "progress.h"

#include <cstdio>
#include <unistd.h>

namespace e1decode {

namespace {
constexpr auto kInterval = std::chrono::milliseconds(250);
}

Progress::Progress(std::string name, std::uintmax_t size)
    : name_(std::move(name)), size_(size), enabled_(isatty(STDERR_FILENO) == 1 && size > 0),
      next_(std::chrono::steady_clock::now() + kInterval)
{
}

Progress::~Progress()
{
    // The line the progress took is wiped, so that what follows starts clean.
    if (shown_)
        std::fprintf(stderr, "\r\033[K");
}

void Progress::update(std::uintmax_t position)
{
    if (!enabled_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_)
        return;
    next_ = now + kInterval;
    shown_ = true;
    std::fprintf(
        stderr, "\r%s: %3d %%", name_.c_str(),
        static_cast<int>(100.0 * static_cast<double>(position) / static_cast<double>(size_)));
}

} // namespace e1decode
