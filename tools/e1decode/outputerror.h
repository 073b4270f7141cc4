// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdexcept>

namespace e1decode {

// An output that cannot be written (standard output, a recording, a
// capture): it ends the run at once with exit status 3. The message names
// the output and says why, e.g. "cannot write standard output: No space
// left on device".
struct OutputError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

} // namespace e1decode
