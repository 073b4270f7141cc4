// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace e1 {

struct ReadProblem
{
    enum class Kind {
        NotACapture, // the file is of no format a reader knows: nothing is read from it
        Damaged,     // a header that makes no sense; reading resumes at the next one
        Truncated,   // the file ends inside a record; everything before it was read
        Unreadable,  // the system failed to read the file
        // A block's time cannot be true: it is dated by its frames instead.
        ImplausibleTime,
        // A followed file was truncated, replaced or deleted: what comes
        // next is read from the start of the file its path names.
        FileChanged,
    };
    Kind kind = Kind::Damaged;
    std::uint64_t offset = 0;
    std::string message; // names the file and the offset
    // The format whose reader reported it, by its name in the table of
    // formats ("e1-tracer"): a file refused (NotACapture) is not one of
    // that format. Empty for what no reader reports (ImplausibleTime,
    // FileChanged).
    std::string_view format;

    // "FILE: WHAT at offset N", the wording of every problem; each reader
    // words what it finds.
    static ReadProblem at(Kind kind, const std::filesystem::path &file, std::uint64_t offset,
                          std::string_view what);
    // Nothing more comes from the file: it is not a capture, or cannot be read.
    bool endsReading() const { return kind == Kind::NotACapture || kind == Kind::Unreadable; }
};

// Frames of one direction of the trunk as a capture holds them.
struct FrameBlock
{
    // What TS0 of the frames holds.
    enum class Framing {
        // The line's framing (alignment words, CRC-4, remote alarm): the
        // decoder finds the frames' alignment in it, as on the line.
        Line,
        // Nothing: the source carries only the timeslots (a per-timeslot
        // recorder, a structured pseudowire), each frame already aligned
        // to them. TS16 carries its CAS multiframe all the same.
        TimeslotsOnly,
    };

    // When the block arrived: its last frame's time.
    CaptureTime time = 0;
    // The direction the frames travelled in, as the reader tells it from
    // the capture (the e1-tracer's by its endpoint, ReaderSettings).
    Side side = Side::Network;
    // Whole frames of 32 timeslots, valid until the source reads on; none
    // in a gap.
    std::span<const std::uint8_t> frames;
    // Where the block starts in its file.
    std::uint64_t offset = 0;
    Framing framing = Framing::Line;
    // In a gap: what lost the data, in the reader's words (a text that
    // lives as long as the program).
    std::string_view lost;
};

// One capture file, whatever its format, as the decoder needs it: blocks of
// frames with their time, gaps where the capturing hardware lost data, and
// problems (damage, a truncated end, a file that is no capture). One reader
// per format implements it; openCapture() (capture/captureformats.h) picks
// the reader by the file's first bytes.
class FrameSource
{
public:
    enum class Result {
        Frames,  // block() holds frames
        Gap,     // block() tells the direction and time of data lost
        Problem, // problem() tells what is wrong
        End,     // nothing more for now; a followed file may grow
    };

    virtual ~FrameSource() = default;

    virtual Result next() = 0;
    // After Frames or Gap.
    virtual const FrameBlock &block() const = 0;
    // After Problem.
    virtual const ReadProblem &problem() const = 0;

    // Following, the end of the file is only where its writer has got to:
    // a record cut short is completed when the file grows, and next() may
    // be called again after End.
    virtual void setFollow(bool follow) = 0;
    // Ends following: a record left incomplete is now reported as truncated.
    virtual void stopFollowing() = 0;

    // Bytes of the file consumed so far.
    virtual std::uint64_t position() const = 0;
    // The file read.
    virtual const std::filesystem::path &path() const = 0;
};

} // namespace e1
