// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdexcept>

namespace jsonreader {

// Outside JSON that cannot be used; what() is `member.path: reason`, or the
// reason alone where no member is at fault. The user that knows the file
// puts its name first.
class JsonError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace jsonreader
