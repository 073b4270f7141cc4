// SPDX-License-Identifier: Apache-2.0
#include "archive/recordingstore.h"

#include "audiofile/formats.h"
#include "outputfile/replacementfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archive {

namespace {

// The call's files in every format but `except`'s (a recording
// re-encoded at its site replaces the others). Whether there was one; throws
// std::system_error when one stays.
bool removeRecordingFiles(const std::filesystem::path &folder, std::int64_t archiveId,
                          const audiofile::Format *except)
{
    bool removed = false;
    for (const audiofile::Format &format : audiofile::formats()) {
        // Compares addresses, not contents, so the format to spare must be the entry of
        // audiofile::formats() itself and not a copy.
        if (&format == except)
            continue;
        std::error_code error;
        // The removal stands before the || so that it runs for each format, even after one was
        // found. A file that does not exist gives false and no error.
        removed =
            std::filesystem::remove(recordingPath(folder, archiveId, format), error) || removed;
        if (error)
            throw std::system_error(error, "cannot remove the recording of call " +
                                               std::to_string(archiveId));
    }
    return removed;
}

// Writes a recording through a replacement file, which keep commits. The constructor throws when
// the file cannot be opened; write and keep report errors as numbers, with 0 for success.
class FileSink final : public RecordingSink
{
public:
    FileSink(const std::filesystem::path &folder, std::int64_t archiveId,
             const audiofile::Format &format)
        : folder_(folder), archiveId_(archiveId), format_(format),
          file_(recordingPath(folder, archiveId, format))
    {
        if (const int error = file_.open(); error != 0)
            throw std::system_error(error, std::generic_category(),
                                    "cannot create a file in " + folder.string());
    }
    int write(std::string_view bytes) override { return file_.write(bytes); }
    int keep() override
    {
        // Committed only if the flush succeeded, so a recording that was not fully written does
        // not take the place of an earlier one.
        int error = file_.flush();
        if (error == 0)
            error = file_.commit();
        if (error != 0)
            return error;
        // The recording is in place; one in another format that cannot go
        // now is served no more, and goes with the call's removal.
        try {
            // Comes after the commit: if the other formats went first and the commit then failed,
            // the call would have no recording left.
            removeRecordingFiles(folder_, archiveId_, &format_);
        } catch (const std::system_error &failure) {
            std::fprintf(stderr, "e1archive: %s\n", failure.what());
        }
        return 0;
    }

private:
    std::filesystem::path folder_;
    std::int64_t archiveId_;
    // Kept as a reference because removeRecordingFiles compares its address; the format must
    // outlive the sink.
    const audiofile::Format &format_;
    outputfile::ReplacementFile file_;
};

// Reads an open file and owns its descriptor. Copying is forbidden, since two copies would close
// the same descriptor. The size is the one found at opening.
class FileSource final : public RecordingSource
{
public:
    FileSource(int descriptor, std::uint64_t size, std::filesystem::path path)
        : descriptor_(descriptor), size_(size), path_(std::move(path))
    {
    }
    ~FileSource() override { ::close(descriptor_); }
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    std::uint64_t size() const override { return size_; }
    // pread may give less than asked, so the loop goes on until the buffer is full or the file
    // ends; a short result therefore means the end. Each read names its own offset and leaves the
    // descriptor's position alone.
    std::size_t read(std::uint64_t offset, char *buffer, std::size_t size) override
    {
        std::size_t got = 0;
        while (got < size) {
            const ssize_t part =
                ::pread(descriptor_, buffer + got, size - got, static_cast<off_t>(offset + got));
            // A signal interrupted the call before it read anything, so it is simply tried again.
            if (part < 0 && errno == EINTR)
                continue;
            if (part < 0)
                throw RecordingUnavailable("cannot read " + path_.string() + ": " +
                                           std::strerror(errno));
            if (part == 0)
                break;
            got += static_cast<std::size_t>(part);
        }
        return got;
    }

private:
    int descriptor_;
    std::uint64_t size_;
    std::filesystem::path path_;
};

class FolderRecordings final : public RecordingStore
{
public:
    explicit FolderRecordings(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::unique_ptr<RecordingSink> create(std::int64_t archiveId,
                                          const audiofile::Format &format) override
    {
        return std::make_unique<FileSink>(folder_, archiveId, format);
    }

    std::unique_ptr<RecordingSource> open(std::int64_t archiveId,
                                          const audiofile::Format &format) override
    {
        const auto path = recordingPath(folder_, archiveId, format);
        // O_NOFOLLOW makes the open fail when the name is a symbolic link, which ends in
        // RecordingUnavailable below. O_CLOEXEC keeps programs started by this process from
        // inheriting the descriptor.
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        // Only a missing file counts as no recording. Other errors throw, so that a recording that
        // exists but cannot be read is not taken for an absent one.
        if (descriptor < 0 && errno == ENOENT)
            return nullptr;
        if (descriptor < 0)
            throw RecordingUnavailable("cannot open " + path.string() + ": " +
                                       std::strerror(errno));
        struct stat status
        {
        };
        // Asks the open descriptor and not the path, so the check is about the very file that will
        // be read. A directory can be opened for reading too, and is turned away here.
        if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(descriptor);
            // No FileSource owns the descriptor yet, hence the close by hand before this throw.
            throw RecordingUnavailable(path.string() + " is not a file");
        }
        return std::make_unique<FileSource>(descriptor, static_cast<std::uint64_t>(status.st_size),
                                            path);
    }

    bool remove(std::int64_t archiveId) override
    {
        // With no format to spare, the call's files go in whichever formats they are. False means
        // that there was none.
        return removeRecordingFiles(folder_, archiveId, nullptr);
    }

    // Finds recordings by file name alone. A call with files in two formats appears twice, once
    // for each.
    std::vector<HeldRecording> held() override
    {
        std::vector<HeldRecording> recordings;
        for (const auto &entry : std::filesystem::directory_iterator(folder_)) {
            const std::string stem = entry.path().stem().string();
            const audiofile::Format *format = audiofile::formatOfFile(entry.path());
            // Takes regular files of a known format whose name before the extension is digits. At
            // most 18 of them, because an 18-digit number fits 64 bits for certain, so stoll below
            // cannot throw; other files in the folder are passed over.
            if (!format || stem.empty() ||
                stem.find_first_not_of("0123456789") != std::string::npos || stem.size() > 18 ||
                !entry.is_regular_file())
                continue;
            recordings.push_back({std::stoll(stem), format});
        }
        return recordings;
    }

private:
    std::filesystem::path folder_;
};

} // namespace

// The name that create, open, remove and held must agree on: the call's number and the extension.
// The extension has to bring its own dot, or held could not split the number off again.
std::filesystem::path recordingPath(const std::filesystem::path &folder, std::int64_t archiveId,
                                    const audiofile::Format &format)
{
    return folder / (std::to_string(archiveId) + std::string(format.extension));
}

std::unique_ptr<RecordingStore> folderRecordings(std::filesystem::path folder)
{
    return std::make_unique<FolderRecordings>(std::move(folder));
}

} // namespace archive
