// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

namespace e1decode {

// CSV lines to a file descriptor, written whole: a run killed at any moment
// leaves no line cut short. Lines wait in a buffer of whole lines, written
// with one write() each time the next line would not fit (at most
// PIPE_BUF bytes, so that a pipe takes it whole), or each line at once.
// Throws OutputError when the output cannot be written.
class LineOutput final
{
public:
    // name: the output as a message names it ("standard output").
    LineOutput(int descriptor, std::string name, bool eachLineAtOnce);
    LineOutput(const LineOutput &) = delete;
    LineOutput &operator=(const LineOutput &) = delete;

    // The line, without its line end.
    void line(std::string_view text);
    // Writes what waits.
    void flush();

private:
    void write(std::string_view bytes);

    int descriptor_;
    std::string name_;
    bool eachLineAtOnce_;
    std::string waiting_;
};

} // namespace e1decode
