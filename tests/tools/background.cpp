/*
 * Runs a program as a child process with its standard output piped back to the test. The
 * constructor forks, and readMore appends what the pipe yields to output_, which readUntil
 * searches and stopAndWait fills to the end. waited_ marks a child already reaped, so the
 * destructor neither kills nor waits for it again.
 */
#include "background.h"

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e1::test {

Background::Background(const std::vector<std::string> &arguments)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char *> argv;
        for (const auto &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached when execv fails; _exit skips the exit handlers copied from the parent.
        _exit(127);
    }
    // While the parent held this write end, read would never report the end of the output.
    close(fds[1]);
    out_ = fds[0];
}

Background::~Background()
{
    if (out_ >= 0)
        close(out_);
    if (pid_ > 0 && !waited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Background::readUntil(const std::string &text)
{
    while (output_.find(text) == std::string::npos) {
        if (!readMore())
            return false;
    }
    return true;
}

void Background::signal(int number)
{
    kill(pid_, number);
}

int Background::stopAndWait(int number)
{
    kill(pid_, number);
    while (readMore()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Background::readMore()
{
    pollfd ready{out_, POLLIN, 0};
    if (poll(&ready, 1, 20'000) <= 0)
        return false;
    char buffer[4096];
    const ssize_t got = read(out_, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
}

} // namespace e1::test
