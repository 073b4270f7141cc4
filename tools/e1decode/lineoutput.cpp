// SPDX-License-Identifier: Apache-2.0
#include "lineoutput.h"

#include "outputerror.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace e1decode {

LineOutput::LineOutput(int descriptor, std::string name, bool eachLineAtOnce)
    : descriptor_(descriptor), name_(std::move(name)), eachLineAtOnce_(eachLineAtOnce)
{
    waiting_.reserve(PIPE_BUF);
}

void LineOutput::line(std::string_view text)
{
    if (waiting_.size() + text.size() + 1 > PIPE_BUF)
        flush();
    waiting_ += text;
    waiting_ += '\n';
    if (eachLineAtOnce_)
        flush();
}

void LineOutput::flush()
{
    write(waiting_);
    waiting_.clear();
}

void LineOutput::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw OutputError("cannot write " + name_ + ": " + std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace e1decode
