// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A disk of its own for a test to fill and free: a tmpfs of a few megabytes
// mounted on a new folder, unmounted and removed after. Mounting needs the
// superuser and a system that lets it (a container may not): where it
// cannot, mounted() is false, whyNot() says why, and the test skips.
class SmallDisk final
{
public:
    explicit SmallDisk(std::uintmax_t bytes)
    {
        std::string folder = (std::filesystem::temp_directory_path() / "smalldisk-XXXXXX").string();
        if (!::mkdtemp(folder.data())) {
            whyNot_ = std::string("cannot make a folder: ") + std::strerror(errno);
            return;
        }
        path_ = folder;
        const std::string size = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, size.c_str()) != 0)
            whyNot_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        else
            mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return mounted_; }
    const std::string &whyNot() const { return whyNot_; }
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

    // Takes every byte the disk has left, in a file of its own.
    void fill()
    {
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const std::vector<char> block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    // Gives back what fill() took.
    void free()
    {
        std::error_code ignored;
        std::filesystem::remove(filler(), ignored);
    }

private:
    std::filesystem::path filler() const { return path_ / ".filler"; }

    std::filesystem::path path_;
    bool mounted_ = false;
    std::string whyNot_;
};
