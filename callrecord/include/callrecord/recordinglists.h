// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace calls {

// A list that cannot be used: what() names the file and the line.
class NumberListError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Numbers from a file, one a line: a whole number (8133445566), or a
// prefix, a number ending in * (0800*). Blank lines and lines beginning
// with # are left out; a number is digits, and the R2 signs B to F.
class NumberList
{
public:
    // Throws NumberListError.
    static NumberList read(const std::filesystem::path &file);
    // Whether the number is one of the list's, or begins with one of its
    // prefixes.
    bool has(std::string_view number) const;
    const std::filesystem::path &file() const { return file_; }

private:
    std::filesystem::path file_;
    std::vector<std::string> numbers_;
    std::vector<std::string> prefixes_;
};

// Which calls a site records: never one whose calling or dialled number
// is on the no-record list; with a record-only list, only those whose
// calling or dialled number is on it.
struct RecordingLists
{
    std::optional<NumberList> never;
    std::optional<NumberList> only;

    // Why the call is not recorded, for the store (in English); empty when
    // it is.
    std::string whyNotRecorded(const CallRecord &call) const;
};

} // namespace calls
