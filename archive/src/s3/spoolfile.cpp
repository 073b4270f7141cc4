// SPDX-License-Identifier: Apache-2.0
#include "s3/spoolfile.h"

#include "outputfile/writeall.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace archive::s3 {

SpoolFile::SpoolFile(const std::filesystem::path &folder)
{
    // Mode 0600 keeps the recording readable by its owner only, and O_CLOEXEC keeps the descriptor
    // out of programs the process starts.
    descriptor_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // A file system without unnamed files: a named one, unlinked at once.
    if (descriptor_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        // A string of its own, because mkostemp writes the chosen name over the X's and unlink
        // needs that name.
        std::string name = (folder / "e1archive-upload-XXXXXX").string();
        descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (descriptor_ >= 0)
            ::unlink(name.c_str());
    }
    if (descriptor_ < 0)
        throw std::system_error(errno, std::generic_category(),
                                "cannot make a file for an upload in " + folder.string());
}

// The file has no name left, so closing its last descriptor frees its space.
SpoolFile::~SpoolFile()
{
    ::close(descriptor_);
}

int SpoolFile::append(std::string_view bytes)
{
    const int error = outputfile::writeAll(descriptor_, bytes);
    // Only bytes written whole are counted, as the upload takes its length from this size.
    if (error == 0)
        size_ += bytes.size();
    return error;
}

} // namespace archive::s3
