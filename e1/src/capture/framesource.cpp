// SPDX-License-Identifier: Apache-2.0
#include "e1/capture/framesource.h"

namespace e1 {

ReadProblem ReadProblem::at(Kind kind, const std::filesystem::path &file, std::uint64_t offset,
                            std::string_view what)
{
    return {kind,
            offset,
            file.string() + ": " + std::string(what) + " at offset " + std::to_string(offset),
            {}};
}

} // namespace e1
