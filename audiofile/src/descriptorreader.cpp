// SPDX-License-Identifier: Apache-2.0
#include "descriptorreader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace audiofile {

DescriptorReader::~DescriptorReader()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

std::size_t DescriptorReader::read(std::span<unsigned char> bytes)
{
    std::size_t got = 0;
    // One ::read may give fewer bytes than asked, so it repeats until the span is full; a call
    // broken off by a signal is tried again.
    while (got < bytes.size() && problem_.empty()) {
        const ssize_t now = ::read(descriptor_, bytes.data() + got, bytes.size() - got);
        if (now > 0)
            got += static_cast<std::size_t>(now);
        else if (now == 0)
            break;
        else if (errno != EINTR)
            problem_ = std::strerror(errno);
    }
    // An error drops even the bytes this call had gathered, and later calls give 0.
    return problem_.empty() ? got : 0;
}

} // namespace audiofile
