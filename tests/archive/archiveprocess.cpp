// SPDX-License-Identifier: Apache-2.0
#include "archiveprocess.h"

#include "loopbackport.h"

#include <httplib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <vector>

// Starts the archive program on a free loopback port and returns once it answers HTTP or the tries
// run out. listening() tells which of the two happened, so a test must check it before using
// port(). The process belongs to the object: kill() signals and reaps it, and the destructor does
// so if the test has not.
ArchiveProcess::ArchiveProcess(const std::string &program, const std::string &database,
                               const std::filesystem::path &recordings)
    : port_(freeLoopbackPort())
{
    const std::vector<std::string> arguments = {program,
                                                "--database",
                                                database,
                                                "--recordings",
                                                recordings,
                                                "--listen",
                                                "127.0.0.1:" + std::to_string(port_),
                                                "--trusted-proxy",
                                                "127.0.0.1"};
    // These point into the strings of `arguments`, which must stay unchanged until the spawn.
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    // A guard against hanging, not a measure.
    for (int tries = 0; pid_ > 0 && tries < 1000; ++tries) {
        // Any HTTP answer counts, whatever its status.
        httplib::Client client("127.0.0.1", port_);
        if (client.Get("/")) {
            listening_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ArchiveProcess::~ArchiveProcess()
{
    kill(SIGTERM);
}

void ArchiveProcess::kill(int signal)
{
    // A pid of -1 passed to ::kill would signal every process it may reach.
    if (pid_ <= 0)
        return;
    ::kill(pid_, signal);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
