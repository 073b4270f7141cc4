// SPDX-License-Identifier: Apache-2.0
#include "e1decoderun.h"

#include "filebytes.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e1::test {

namespace {
// How long a child may stay silent before a test gives up on it.
constexpr int kGuardMilliseconds = 20'000;
} // namespace

// Splits at newlines. A closing newline adds no empty entry: "a\nb\n" gives two lines, and an
// empty text gives none.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

const char *const kTwoCalls = R"({
  "start": "2026-12-14T09:31:05Z",
  "calls": [
    {"channel": 1, "direction": "incoming", "at": 0.12, "ani": "1140041234", "dnis": "2000",
     "ring": 0.5, "hold": 1.5, "callerAudio": {"type": "tone", "frequency": 700}},
    {"channel": 20, "direction": "outgoing", "at": 0.2, "ani": "restricted", "dnis": "31",
     "result": 2, "answered": false, "ring": 0.4}
  ]
})";

CommandRun runCommand(const std::string &command, const std::filesystem::path &errors)
{
    CommandRun result;
    // The redirection is appended to the text the shell parses, so a command may carry
    // redirections of its own, such as "< file". The pipe carries standard output alone.
    FILE *pipe = popen((command + " 2>" + errors.string()).c_str(), "r");
    std::array<char, 4096> buffer;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        result.out.append(buffer.data(), got);
    // pclose waits for the shell to end, so the error file is complete when it is read below.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = fileBytes(errors);
    return result;
}

CommandRun E1DecodeTest::run(const std::string &arguments)
{
    return runCommand(std::string(E1DECODE_PATH) + " " + arguments, folder_ / "stderr.txt");
}

std::filesystem::path E1DecodeTest::writePlan(const std::string &json)
{
    auto path = folder_ / "calls.json";
    std::ofstream(path) << json;
    return path;
}

Background::Background(const std::vector<std::string> &arguments) : Background(arguments, Setting{})
{
}

// Makes a pipe and forks. The child executes the program directly, without a shell, so pid_ is the
// program's own and signals reach it.
Background::Background(const std::vector<std::string> &arguments, const Setting &setting)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    if (setting.pipeBytes)
        fcntl(fds[1], F_SETPIPE_SZ, *setting.pipeBytes);
    // Closed before the fork, the read end is open in neither process, so the child's writes to
    // the pipe find no reader.
    if (setting.readerGone)
        close(fds[0]);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        if (!setting.readerGone)
            close(fds[0]);
        close(fds[1]);
        auto redirect = [](const std::filesystem::path &file, int to) {
            const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            // _exit leaves the forked copy without running the test program's exit handlers or
            // flushing its buffers a second time.
            if (fd < 0 || dup2(fd, to) < 0)
                _exit(127);
            close(fd);
        };
        // Done after the pipe became standard output, so the file takes its place. The child then
        // holds no write end, and the parent reads end of file while the child still runs.
        if (setting.output)
            redirect(*setting.output, STDOUT_FILENO);
        if (setting.errors)
            redirect(*setting.errors, STDERR_FILENO);
        if (setting.fileSizeLimit) {
            // An ignored signal stays ignored across execv, so a write past the limit fails with
            // an error instead of ending the child.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = *setting.fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char *> argv;
        for (const auto &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held this write end open, its reads would never meet the end of the output.
    close(fds[1]);
    out_ = setting.readerGone ? -1 : fds[0];
    // With nothing to read, the output counts as ended, which lets waitForExit go on to wait for
    // the child.
    outputEnded_ = setting.readerGone;
}

Background::~Background()
{
    if (out_ >= 0)
        close(out_);
    // A child already waited for is not signalled, since its pid may belong to another process by
    // then.
    if (pid_ > 0 && !waited_) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Background::readUntil(const std::string &text)
{
    // The whole output so far is searched each time, so text split between two reads is found, and
    // text read earlier succeeds without reading.
    while (output_.find(text) == std::string::npos) {
        if (!readMore())
            return false;
    }
    return true;
}

void Background::signal(int number)
{
    ::kill(pid_, number);
}

int Background::stopAndWait(int number)
{
    ::kill(pid_, number);
    // Reading comes before waiting: a child blocked on a full pipe could not exit.
    readToTheEnd();
    return reap();
}

int Background::waitForExit()
{
    readToTheEnd();
    // Silence, not the end, stopped the reading. The child is left unreaped, for the destructor to
    // kill.
    if (!outputEnded_)
        return -1;
    // Standard output may have gone elsewhere: the child is waited for,
    // under the same guard.
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMilliseconds);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Background::kill()
{
    ::kill(pid_, SIGKILL);
    readToTheEnd();
    reap();
}

bool Background::readMore()
{
    if (out_ < 0)
        return false;
    pollfd ready{out_, POLLIN, 0};
    // The guard restarts with each read, so a child that keeps writing may run longer than it. A
    // timeout leaves outputEnded_ false.
    if (poll(&ready, 1, kGuardMilliseconds) <= 0)
        return false;
    char buffer[4096];
    const ssize_t got = read(out_, buffer, sizeof buffer);
    if (got <= 0) {
        outputEnded_ = true;
        return false;
    }
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
}

void Background::readToTheEnd()
{
    while (readMore()) {
    }
}

int Background::reap()
{
    int status = 0;
    // Blocks until the child ends, with no guard of its own.
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace e1::test
