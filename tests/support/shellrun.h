// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include <sys/wait.h>

// What a shell command wrote on its standard output (redirect in the
// command what else should be read) and its exit status, -1 when a signal
// ended it.
struct ShellRun
{
    int status = -1;
    std::string output;
};

inline ShellRun runShell(const std::string &command)
{
    ShellRun run;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
