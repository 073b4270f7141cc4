// SPDX-License-Identifier: Apache-2.0
// Adds calls to a store through a StoreWriter as fast as a busy site ends
// them, and after each add returns writes "<sequence> <CLOCK_MONOTONIC ns>"
// on standard output, until it is killed.
#include "killedwriter.h"

#include "callstore/storewriter.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <time.h>
#include <unistd.h>

namespace {
std::int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s STORE\n", argv[0]);
        return 2;
    }
    calls::WriterSettings settings;
    settings.file = argv[1];
    calls::StoreWriter writer(settings, {});
    for (std::int64_t sequence = 0;; ++sequence) {
        writer.add("Matriz", calls::test::killedWriterCall(sequence));
        const std::string line =
            std::to_string(sequence) + ' ' + std::to_string(monotonicNanoseconds()) + '\n';
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
