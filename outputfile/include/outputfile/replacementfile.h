// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <string_view>

// A file written whole before it takes the place of the file of its name:
// until commit() succeeds the old file stays as it was, and a replacement
// that is abandoned or fails leaves nothing behind. What had the name (a
// file, a symbolic link) is replaced, never written through.
namespace outputfile {

class ReplacementFile final
{
public:
    explicit ReplacementFile(std::filesystem::path target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Each returns 0 or the system's error number. open() makes the
    // temporary file in the target's folder, without a name where the
    // system can (so that a killed process leaves nothing); write()
    // appends to it; flush() puts it on the disk, names it beside the
    // target and closes it; commit() renames it over the target.
    int open();
    int write(std::string_view bytes);
    int flush();
    int commit();

    // The temporary file, for a writer of its own; open until flush().
    int descriptor() const { return descriptor_; }

private:
    void keepPermissions();
    void discard();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int descriptor_ = -1;
    bool committed_ = false;
};

} // namespace outputfile
