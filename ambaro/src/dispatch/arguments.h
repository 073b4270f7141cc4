// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ambaro/variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ambaro {

// The arguments of one dispatch call, checked as they are read: a call with
// the wrong number or types of arguments throws DispatchError.
class Arguments
{
public:
    Arguments(std::string_view operation, const std::vector<Variant> &args, std::size_t count);

    // The name of the operation they were passed to.
    std::string_view operation() const { return operation_; }

    // A 16-bit number; a 32-bit variant is taken when its value fits.
    std::int16_t number(std::size_t index) const;
    // A buffer's address (null for address 0).
    char *buffer(std::size_t index) const;
    const std::u16string &text(std::size_t index) const;

private:
    [[noreturn]] void wrongType(std::size_t index, const char *expected) const;

    std::string_view operation_;
    const std::vector<Variant> &args_;
};

} // namespace ambaro
