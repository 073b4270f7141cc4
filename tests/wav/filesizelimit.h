// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <csignal>
#include <iostream>
#include <sys/resource.h>

namespace wav::test {

// While it lives, every write of the process beyond the given file size
// fails as on a full disk (EFBIG); the signal such a write raises is
// ignored meanwhile. It spares the tests a real full file system. The
// limit holds for the test's own output too when that goes to a file: the
// standard streams that failed meanwhile are made usable again after it.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
        std::cout.clear();
        std::cerr.clear();
    }

    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

} // namespace wav::test
