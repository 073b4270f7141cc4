// SPDX-License-Identifier: Apache-2.0
#include "outputfile/writeall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace outputfile {
namespace {

std::atomic<int> interruptions{0};

void countInterruption(int)
{
    interruptions.fetch_add(1);
}

// While it lives, SIGALRM comes every millisecond to this thread's writes
// and, without SA_RESTART, cuts short a write blocked on a full pipe.
class Interruptions
{
public:
    Interruptions()
    {
        struct sigaction action = {};
        action.sa_handler = countInterruption;
        ::sigaction(SIGALRM, &action, &previous_);
        const itimerval every{{0, 1000}, {0, 1000}};
        ::setitimer(ITIMER_REAL, &every, nullptr);
    }
    ~Interruptions()
    {
        const itimerval off{};
        ::setitimer(ITIMER_REAL, &off, nullptr);
        ::sigaction(SIGALRM, &previous_, nullptr);
    }
    Interruptions(const Interruptions &) = delete;
    Interruptions &operator=(const Interruptions &) = delete;

private:
    struct sigaction previous_ = {};
};

// Everything read from the descriptor to its end, on a thread that takes
// no SIGALRM, after a pause that lets the pipe fill.
std::string drained(int descriptor)
{
    std::string read;
    char buffer[4096];
    ::usleep(50'000);
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got <= 0)
            return read;
        read.append(buffer, static_cast<std::size_t>(got));
    }
}

TEST(WriteAll, GoesOnAfterInterruptionsAndPartialWritesUntilEveryByteIsWritten)
{
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    std::string bytes(4 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31 % 251);

    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    std::string read;
    std::thread reader([&] { read = drained(pipe[0]); });
    ::pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
    interruptions = 0;
    int error = -1;
    {
        const Interruptions every;
        error = writeAll(pipe[1], bytes);
    }
    ::close(pipe[1]);
    reader.join();
    ::close(pipe[0]);
    EXPECT_EQ(error, 0);
    EXPECT_GT(interruptions.load(), 0) << "nothing interrupted the writes";
    EXPECT_TRUE(read == bytes) << read.size() << " bytes of " << bytes.size();
}

TEST(WriteAll, GivesTheSystemsErrorNumber)
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(writeAll(full, std::string_view("no room")), ENOSPC);
    ::close(full);
    const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    EXPECT_EQ(writeAll(readOnly, std::string_view("not for writing")), EBADF);
    ::close(readOnly);
}

TEST(WriteAll, WritesNothingWhenGivenNothing)
{
    // Not even to a descriptor that could not be written.
    EXPECT_EQ(writeAll(-1, std::string_view()), 0);
}

} // namespace
} // namespace outputfile
