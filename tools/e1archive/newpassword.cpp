// SPDX-License-Identifier: Apache-2.0
#include "newpassword.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <optional>

#include <termios.h>
#include <unistd.h>

namespace e1archive {

namespace {

// The terminal's settings while its echo is off, for the signal handler
// that gives them back before the program ends.
termios savedTerminal;
constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restoreTerminalAndEnd(int signal)
{
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The terminal's echo off for as long as it lives, and back on when it
// ends, even by Ctrl+C.
class EchoOff
{
public:
    EchoOff()
    {
        if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
            return;
        for (const int signal : kEndingSignals)
            std::signal(signal, restoreTerminalAndEnd);
        termios quiet = savedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (active_)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
        for (const int signal : kEndingSignals)
            std::signal(signal, SIG_DFL);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    bool active_ = false;
};

// One line of the standard input without its line end; none at its end.
std::optional<std::string> inputLine()
{
    std::string line;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        if (c == '\n')
            return line;
        if (line.size() == kLongestPasswordLine)
            throw PasswordRefused("the password is longer than " +
                                  std::to_string(kLongestPasswordLine) + " bytes");
        line.push_back(static_cast<char>(c));
    }
    if (line.empty())
        return std::nullopt;
    return line;
}

// The echo goes off before the prompt shows, so that nothing typed after
// it is shown.
std::string typedPassword(const std::string &prompt)
{
    std::optional<std::string> line;
    {
        const EchoOff quiet;
        std::fputs(prompt.c_str(), stderr);
        std::fflush(stderr);
        line = inputLine();
    }
    // The Enter that ended the line was not shown either.
    std::fputc('\n', stderr);
    if (!line)
        throw PasswordRefused("no password was typed");
    return *line;
}

void check(std::string_view password)
{
    if (const std::string problem = passwordProblem(password); !problem.empty())
        throw PasswordRefused(problem);
}

} // namespace

std::string passwordProblem(std::string_view password)
{
    const auto characters = std::count_if(password.begin(), password.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    if (static_cast<std::size_t>(characters) < kShortestPassword)
        return "a password needs at least " + std::to_string(kShortestPassword) + " characters";
    return {};
}

std::string readNewPassword(const std::string &user)
{
    if (!::isatty(STDIN_FILENO)) {
        const std::optional<std::string> line = inputLine();
        if (!line)
            throw PasswordRefused("no password on the standard input");
        check(*line);
        return *line;
    }
    std::string password = typedPassword("Password for " + user + ": ");
    check(password);
    if (typedPassword("The same password again: ") != password)
        throw PasswordRefused("the two passwords differ");
    return password;
}

} // namespace e1archive
