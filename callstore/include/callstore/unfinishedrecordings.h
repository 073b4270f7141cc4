// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callstore.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace calls {

// Removes the recordings of the capture marked begun that no call names:
// what a run that was killed left unfinished, recorded again whole by the
// run that decodes their calls again. Their marks go too. Paths are taken
// inside `recordings` without following a link; one that leads elsewhere,
// or is not a regular file, is left alone. The paths removed.
std::vector<std::string> discardUnfinishedRecordings(CallStore &store,
                                                     const std::filesystem::path &recordings,
                                                     std::string_view capture);

} // namespace calls
