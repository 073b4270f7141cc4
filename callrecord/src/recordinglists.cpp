// SPDX-License-Identifier: Apache-2.0
#include "callrecord/recordinglists.h"

#include <algorithm>
#include <fstream>

namespace calls {

namespace {

// A list of a few thousand numbers is a few hundred kilobytes.
constexpr std::uintmax_t kLargestList = 16 * 1024 * 1024;
constexpr std::string_view kSigns = "0123456789BCDEF";

} // namespace

// The first bad line refuses the whole file, so a list is never half loaded.
NumberList NumberList::read(const std::filesystem::path &file)
{
    // With an error code, a missing file gives false here instead of a filesystem exception.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw NumberListError("the number list " + file.string() + " is not a file");
    // A size that cannot be had comes back as the largest uintmax_t, and so is refused too.
    if (std::filesystem::file_size(file, error) > kLargestList)
        throw NumberListError("the number list " + file.string() + " is larger than 16 MB");
    std::ifstream in(file);
    if (!in)
        throw NumberListError("cannot read the number list " + file.string());
    NumberList list;
    list.file_ = file;
    std::string line;
    for (int place = 1; std::getline(in, line); ++place) {
        line.erase(0, line.find_first_not_of(" \t"));
        // On a line with nothing but blanks or a carriage return, npos + 1 wraps to 0 and the
        // whole line is erased.
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty() || line[0] == '#')
            continue;
        // 0800* becomes the prefix 0800. A lone * leaves nothing and is refused below; as an empty
        // prefix it would match every number.
        const bool prefix = line.back() == '*';
        const std::string number = prefix ? line.substr(0, line.size() - 1) : line;
        if (number.empty() || number.find_first_not_of(kSigns) != std::string::npos)
            throw NumberListError(file.string() + ":" + std::to_string(place) +
                                  ": a number (digits, the R2 signs B to F), or a prefix ending "
                                  "in *, not " +
                                  line);
        (prefix ? list.prefixes_ : list.numbers_).push_back(number);
    }
    // getline stops alike at the end of the file and at a read error; bad() tells them apart.
    if (in.bad())
        throw NumberListError("cannot read the number list " + file.string());
    // has() searches the numbers by halves and needs them sorted; the prefixes are tried one by
    // one, in any order.
    std::sort(list.numbers_.begin(), list.numbers_.end());
    return list;
}

bool NumberList::has(std::string_view number) const
{
    // A call may lack a number, and a missing number is on no list.
    if (number.empty())
        return false;
    if (std::binary_search(numbers_.begin(), numbers_.end(), number))
        return true;
    return std::any_of(prefixes_.begin(), prefixes_.end(), [&](const std::string &prefix) {
        // substr stops at the number's end, so a number shorter than the prefix does not match.
        return number.substr(0, prefix.size()) == prefix;
    });
}

std::string RecordingLists::whyNotRecorded(const CallRecord &call) const
{
    // The no-record list comes first, so it wins over the record-only list when a call is on both.
    for (const std::string &number : {call.callingNumber, call.dialledNumber})
        if (never && never->has(number))
            return "not recorded: " + number + " is on the no-record list " +
                   never->file().string();
    // One listed number is enough. A call with neither number known is not recorded when there is
    // a record-only list.
    if (only && !only->has(call.callingNumber) && !only->has(call.dialledNumber))
        return "not recorded: neither number is on the record-only list " + only->file().string();
    return {};
}

} // namespace calls
