// SPDX-License-Identifier: Apache-2.0
#include "terminalrun.h"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Plays a person at a terminal: runs a program on a pseudo-terminal, collects what it shows and
// types each answer when its prompt appears. The parent's loop reads and answers until the program
// closes its side, a write falls short or 20 seconds pass; then the child is reaped and its end
// recorded. The terminal's ECHO flag, taken as false if it cannot be read, is sampled at each
// prompt and once more at the end.
bool echoes(int terminal)
{
    termios settings{};
    return ::tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

} // namespace

TerminalRun runOnTerminal(const std::string &program, const std::vector<std::string> &arguments,
                          const std::vector<TypedAnswer> &answers)
{
    TerminalRun run;
    run.echoAtPrompt.assign(answers.size(), false);
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return run;
    if (child == 0) {
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::size_t answered = 0;
    // Where the screen's text after the last answer begins.
    std::size_t sinceAnswer = 0;
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() < deadline) {
        // The 100 ms bound lets the deadline be checked while the program is silent.
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // EIO: the program's side of the terminal is closed.
        closed = got <= 0;
        if (closed)
            break;
        run.screen.append(buffer, static_cast<std::size_t>(got));
        // Searching all the text since the last answer finds a prompt split over two reads, and
        // keeps a repeated prompt from matching its earlier showing.
        if (answered < answers.size() &&
            run.screen.find(answers[answered].prompt, sinceAnswer) != std::string::npos) {
            run.echoAtPrompt[answered] = echoes(terminal);
            const std::string &typed = answers[answered].typed;
            // Sent as it stands, so the Enter key must be part of typed.
            if (::write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
                break;
            sinceAnswer = run.screen.size();
            ++answered;
        }
    }
    // A program that outlived the wait is ended.
    if (!closed)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.echoAfter = echoes(terminal);
    ::close(terminal);
    // A program that could not be executed shows as status 127; one ended by the kill above leaves
    // status at -1 and signal at SIGKILL.
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}
