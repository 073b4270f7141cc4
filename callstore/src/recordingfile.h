// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calls::detail {

// A file descriptor, closed with its owner.
class Descriptor final
{
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor &&other) noexcept;
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // Hands the descriptor over: the caller closes it.
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// A recording named by the store, reached inside the recordings' folder one
// folder at a time without following a link: a path from the store can
// never make the program read or delete a file elsewhere, whatever links
// lie in the recordings' folder.
class RecordingFile final
{
public:
    enum class State {
        Regular, // a regular file, at folder()/name()
        Missing, // it or one of its folders does not exist
        Refused, // not a relative path below the root, a link, not a regular file
        Failed,  // a folder could not be opened
    };

    // The root is the recordings' folder itself, which may be a link.
    RecordingFile(const std::filesystem::path &root, std::string_view relative);

    State state() const { return state_; }
    // Why it is refused or failed, for the user.
    const std::string &problem() const { return problem_; }
    // The folder holding the file, and its name in it.
    int folder() const { return folders_.back().get(); }
    const std::string &name() const { return names_.back(); }
    // The file's size when regular.
    std::uintmax_t size() const { return size_; }

    // Opens the file for reading, without following a link: -1 and errno
    // on failure.
    Descriptor openForReading() const;
    // Removes the file; errno on failure, 0 when done.
    int remove() const;
    // Removes the folders between the root and the file that are left
    // empty, deepest first; never the root.
    void removeEmptyFolders() const;

private:
    void refuse(std::string problem);

    State state_ = State::Regular;
    std::string problem_;
    // folders_[0] is the root; folders_[i + 1] is names_[i] in folders_[i];
    // the last name is the file's.
    std::vector<Descriptor> folders_;
    std::vector<std::string> names_;
    std::uintmax_t size_ = 0;
};

} // namespace calls::detail
