// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "decodedcapture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace e1::test {

struct CommandRun
{
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the command line through the shell, its standard error into the file.
CommandRun runCommand(const std::string &command, const std::filesystem::path &errors);

std::vector<std::string> lines(const std::string &text);

// Two calls: an answered one on channel 1 with a tone from the caller, and
// an unanswered one on channel 20.
extern const char *const kTwoCalls;

class E1DecodeTest : public ::testing::Test
{
protected:
    // e1decode with the arguments, through the shell.
    CommandRun run(const std::string &arguments);
    std::filesystem::path writePlan(const std::string &json);

    ScratchFolder folder_;
    std::filesystem::path capture_ = folder_ / "trunk.e1cap";
};

// e1decode running as a child, its standard output read as it comes.
class Background final
{
public:
    struct Setting
    {
        // Standard output goes to this file (or device), not to the pipe read.
        std::optional<std::filesystem::path> output;
        // Standard error goes to this file.
        std::optional<std::filesystem::path> errors;
        // Every file the child writes stops at this size, as on a full
        // disk (the signal such a write raises is ignored).
        std::optional<rlim_t> fileSizeLimit;
        // The pipe holds this many bytes at most (Linux rounds up to a page).
        std::optional<int> pipeBytes;
        // Standard output is a pipe whose reader has gone.
        bool readerGone = false;
    };

    explicit Background(const std::vector<std::string> &arguments);
    Background(const std::vector<std::string> &arguments, const Setting &setting);
    ~Background();
    Background(const Background &) = delete;
    Background &operator=(const Background &) = delete;

    // Reads until the text appears, false at the end of the output or after
    // 20 s of silence (a guard against hanging, not a measure).
    bool readUntil(const std::string &text);
    void signal(int number);
    // Sends the signal, reads the output to its end and waits for the
    // child: its exit status, or -1 when a signal ended it.
    int stopAndWait(int number);
    // The exit status once the child ends by itself; -1 when it is still
    // running after 20 s (a guard, as above), or was killed by a signal.
    int waitForExit();
    // Kills the child at once (SIGKILL) and reads what it had written.
    void kill();
    const std::string &output() const { return output_; }

private:
    bool readMore();
    void readToTheEnd();
    int reap();

    pid_t pid_ = -1;
    int out_ = -1;
    bool waited_ = false;
    bool outputEnded_ = false;
    std::string output_;
};

} // namespace e1::test
