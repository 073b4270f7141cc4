// SPDX-License-Identifier: Apache-2.0
#include "lineoutput.h"

#include "outputerror.h"

#include "outputfile/writeall.h"

#include <climits>
#include <cstring>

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
    if (const int error = outputfile::writeAll(descriptor_, bytes); error != 0)
        throw OutputError("cannot write " + name_ + ": " + std::strerror(error));
}

} // namespace e1decode
