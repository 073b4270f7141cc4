// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/recordingstore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace archive {

// What a move of recordings did: those copied, those the destination held
// already whole (a move stopped half-way, run again), and why each other
// could not go.
struct RecordingsMoved
{
    int moved = 0;
    int already = 0;
    std::vector<std::string> failures;
};

// Moves every recording `from` holds to `to`, byte for byte as it is kept
// (an encrypted one stays as it was encrypted): each copied, read back from
// `to` and its SHA-256 compared with the one read from `from`, and only
// then removed from `from`. One that `to` holds already with the same
// bytes is not copied again. Told of each one as it goes (`already`: it
// was there).
RecordingsMoved
moveRecordings(RecordingStore &from, RecordingStore &to,
               const std::function<void(std::int64_t archiveId, bool already)> &moved);

} // namespace archive
