// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <string>

#include <sys/types.h>

// An e1archive process (the program at `program`) serving the database on
// a loopback port of its own, its recordings in the folder, trusting a
// proxy on 127.0.0.1; ended with SIGTERM with the object.
class ArchiveProcess final
{
public:
    ArchiveProcess(const std::string &program, const std::string &database,
                   const std::filesystem::path &recordings);
    ~ArchiveProcess();
    ArchiveProcess(const ArchiveProcess &) = delete;
    ArchiveProcess &operator=(const ArchiveProcess &) = delete;

    bool listening() const { return listening_; }
    int port() const { return port_; }
    // The process's id; -1 once it has ended.
    pid_t pid() const { return pid_; }
    // Sends the signal and waits for the process to end.
    void kill(int signal);

private:
    int port_;
    pid_t pid_ = -1;
    bool listening_ = false;
};
