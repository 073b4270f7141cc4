#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace e1::test {

// A program running in the background, its standard output read as it
// comes. Killed, if still running, when it goes.
class Background final
{
public:
    explicit Background(const std::vector<std::string> &arguments);
    ~Background();
    Background(const Background &) = delete;
    Background &operator=(const Background &) = delete;

    // Reads until the text appears, false at the end of the output or after
    // 20 s of silence (a guard against hanging, not a measure).
    bool readUntil(const std::string &text);
    void signal(int number);
    // Sends the signal, reads the output to its end and waits for the
    // program: its exit status, or -1 when a signal ended it.
    int stopAndWait(int number);
    const std::string &output() const { return output_; }

private:
    bool readMore();

    pid_t pid_ = -1;
    int out_ = -1;
    bool waited_ = false;
    std::string output_;
};

} // namespace e1::test
