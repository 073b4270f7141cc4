// SPDX-License-Identifier: Apache-2.0
#include "dispatch/arguments.h"

#include "ambaro/control.h"

#include <limits>

namespace ambaro {

// Keeps a view of the name and a reference to the vector, so it must not outlive the call. The
// count is checked here once; the readers below index without a check and rely on an index below
// it.
Arguments::Arguments(std::string_view operation, const std::vector<Variant> &args,
                     std::size_t count)
    : operation_(operation), args_(args)
{
    if (args.size() != count)
        throw DispatchError(std::string(operation) + " takes " + std::to_string(count) +
                            " arguments, not " + std::to_string(args.size()));
}

void Arguments::wrongType(std::size_t index, const char *expected) const
{
    // Positions are told from 1: index 0 is "argument 1".
    throw DispatchError(std::string(operation_) + ": argument " + std::to_string(index + 1) +
                        " must be " + expected);
}

std::int16_t Arguments::number(std::size_t index) const
{
    const Variant &arg = args_[index];
    if (const auto *value = std::get_if<std::int16_t>(&arg))
        return *value;
    if (const auto *value = std::get_if<std::int32_t>(&arg)) {
        // A value that does not fit is refused, never truncated: 300 is taken, 40000 is a wrong
        // type.
        if (*value >= std::numeric_limits<std::int16_t>::min() &&
            *value <= std::numeric_limits<std::int16_t>::max())
            return static_cast<std::int16_t>(*value);
    }
    wrongType(index, "a 16-bit integer");
}

char *Arguments::buffer(std::size_t index) const
{
    // Address 0 is a valid argument here and gives null; the operation decides what that means.
    if (const auto *address = std::get_if<PointerInt>(&args_[index]))
        return reinterpret_cast<char *>(address->value);
    wrongType(index, "a buffer address");
}

const std::u16string &Arguments::text(std::size_t index) const
{
    if (const auto *text = std::get_if<std::u16string>(&args_[index]))
        return *text;
    wrongType(index, "a string");
}

} // namespace ambaro
