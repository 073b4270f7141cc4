// SPDX-License-Identifier: Apache-2.0
#include "callstore/recordingreader.h"

#include "recordingfile.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace calls {

RecordingReader::RecordingReader(const std::filesystem::path &recordings, std::string_view path)
{
    // Needed only during construction: its folders are closed at the end, and the reader keeps
    // just the file's own descriptor.
    const detail::RecordingFile file(recordings, path);
    const std::string name = std::string(path) + ": ";
    switch (file.state()) {
    case detail::RecordingFile::State::Regular:
        break;
    case detail::RecordingFile::State::Missing:
        throw RecordingUnreadable(name + "no such file");
    case detail::RecordingFile::State::Refused:
    case detail::RecordingFile::State::Failed:
        throw RecordingUnreadable(name + file.problem());
    }
    detail::Descriptor fd = file.openForReading();
    struct stat status = {};
    // The size is taken from the opened descriptor and not from file.size(), so it belongs to the
    // very file that read() will use.
    if (!fd || ::fstat(fd.get(), &status) != 0)
        throw RecordingUnreadable(name + std::strerror(errno));
    size_ = static_cast<std::uintmax_t>(status.st_size);
    // Released last: if the constructor throws, ~RecordingReader does not run, and until here the
    // Descriptor closes the file.
    fd_ = fd.release();
}

RecordingReader::~RecordingReader()
{
    ::close(fd_);
}

std::size_t RecordingReader::read(std::uintmax_t offset, char *into, std::size_t size) const
{
    ssize_t got = 0;
    // pread takes its offset as an argument and moves no shared position, so reads don't disturb
    // one another. A signal's interruption is retried.
    do
        got = ::pread(fd_, into, size, static_cast<off_t>(offset));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw RecordingUnreadable(std::strerror(errno));
    // May be less than `size`, and is 0 at or past the end of the file.
    return static_cast<std::size_t>(got);
}

} // namespace calls
