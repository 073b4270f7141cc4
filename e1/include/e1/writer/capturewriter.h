// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/writer/captureplan.h"
#include "e1/writer/timeline.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace e1 {

struct CaptureWriteError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Writes the capture an e1-tracer would have recorded on a trunk carrying
// the planned calls: both directions, a chunk about every millisecond each
// with the USB's irregularities, timestamps with arrival jitter, and the
// planned faults. Returns the times given to each call, in plan order.
// Throws std::invalid_argument for a plan that cannot be played and
// CaptureWriteError when the file cannot be written. The file is written
// beside path and takes its place once whole: a file or link of that name
// is replaced (nothing is written through a link), and a capture that
// fails leaves whatever had the name as it was.
std::vector<WrittenCall> writeCapture(const CapturePlan &plan, const std::filesystem::path &path);

// Writes what a timeline holds, placed by hand; the plan gives the start,
// length, seed, endpoints, faults and truncation (its calls are not played).
void writeTimeline(Timeline timeline, const CapturePlan &plan, const std::filesystem::path &path);

} // namespace e1
