// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "decodedcapture.h"

#include "capture/captureformats.h"
#include "capture/chunk.h"

#include <fstream>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

namespace e1::test {
namespace {

// Checks how a capture's reader is picked from the first bytes of a file, and what happens when
// none fits. Files are built byte by byte with tracerChunk, textBytes and withFirst, put on disk
// with writeBytes and read through openCapture, whose source hands out frames, gaps, problems or
// the end on successive calls of next. A small table of made-up formats tests formatOf and
// bytesToTell without files. The last tests cover files that are still growing and paths that
// can't be read or opened.
constexpr CaptureTime kTime = 1'796'549'400'123'456;

using Bytes = std::vector<std::uint8_t>;

const Bytes kMagic{0x0D, 0x60, 0x15, 0xE1};

// A capture of one chunk, as the tracer writes it: the magic, seconds,
// microseconds, length and endpoint, little-endian; then, for a chunk of
// frames, a payload header and two frames. A USB error's length is -1.
Bytes tracerChunk(bool usbError)
{
    Bytes bytes = kMagic;
    // Shifts out the lowest byte first, which gives little-endian order whatever the host's own
    // order is.
    const auto put = [&bytes](std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // The time is split in two: 1796549400 seconds, then 123456 microseconds. The reader must join
    // them to kTime again.
    put(kTime / 1'000'000, 8);
    put(kTime % 1'000'000, 8);
    // 0xFFFF is -1 as a signed 16-bit number. Otherwise the length covers the payload: 4 bytes of
    // payload header and two frames.
    put(usbError ? 0xFFFF : 4 + 2 * kFrameBytes, 2);
    // This endpoint is why the tests expect Side::Pbx.
    bytes.push_back(capture::kEndpointB);
    if (!usbError) {
        put(0, 4);
        bytes.insert(bytes.end(), 2 * kFrameBytes, kIdleALaw);
    }
    return bytes;
}

Bytes textBytes(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

// Appending leaves the existing bytes in place, as needed for a file that a reader has open
// already. The stream closes on return, so the bytes are written out before the caller reads on.
void writeBytes(const std::filesystem::path &file, const Bytes &bytes, bool append = false)
{
    std::ofstream out(file, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// What the first read of a file gives: frames, a gap, or the words that
// refuse it.
struct FirstBytes
{
    std::string name;
    Bytes bytes;
    FrameSource::Result result;
    // The words expected in the message's brackets; looked at just for a Problem.
    std::string refusal;
};

// gtest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const FirstBytes &c, std::ostream *out)
{
    *out << c.name;
}

class CaptureFormatsTest : public ::testing::TestWithParam<FirstBytes>
{
protected:
    ScratchFolder folder_;
    std::filesystem::path file_ = folder_ / "capture.e1cap";
};

TEST_P(CaptureFormatsTest, TheFirstBytesPickTheReaderOrRefuseTheFile)
{
    const FirstBytes &c = GetParam();
    writeBytes(file_, c.bytes);
    std::string error;
    const auto source = openCapture(file_, {}, error);
    // Even a file with unusable content opens; the refusal comes from the first next().
    ASSERT_TRUE(source) << error;

    ASSERT_EQ(source->next(), c.result);
    if (c.result == FrameSource::Result::Problem) {
        EXPECT_EQ(source->problem().kind, ReadProblem::Kind::NotACapture);
        EXPECT_EQ(source->problem().message,
                  file_.string() + ": not an e1-tracer capture (" + c.refusal + ") at offset 0");
        // A refusal is given once. After it the source is at its end, so a loop over next()
        // finishes.
        EXPECT_EQ(source->next(), FrameSource::Result::End);
        return;
    }
    EXPECT_EQ(source->block().time, kTime);
    EXPECT_EQ(source->block().side, Side::Pbx);
    // The payload header doesn't count as frames, and a gap carries a time and a side but no
    // frames.
    EXPECT_EQ(source->block().frames.size(),
              c.result == FrameSource::Result::Frames ? 2u * kFrameBytes : 0u);
    EXPECT_EQ(source->next(), FrameSource::Result::End);
}

// Overwrites in place, so the length stays the same; first must not be longer than bytes.
Bytes withFirst(Bytes bytes, const Bytes &first)
{
    std::copy(first.begin(), first.end(), bytes.begin());
    return bytes;
}

// A header takes 23 bytes. Shorter content, such as the 13 letters of "not a capture" or the magic
// alone, is "too short"; the 38 letters of the wave text are enough to judge and give "no chunk
// header". The last case shows that the right magic isn't enough when the fields after it make no
// sense.
INSTANTIATE_TEST_SUITE_P(
    Table, CaptureFormatsTest,
    ::testing::Values(
        FirstBytes{"TracerChunk", tracerChunk(false), FrameSource::Result::Frames, ""},
        FirstBytes{"TracerUsbError", tracerChunk(true), FrameSource::Result::Gap, ""},
        FirstBytes{"Empty", {}, FrameSource::Result::Problem, "empty"},
        FirstBytes{"TwoBytes", textBytes("ab"), FrameSource::Result::Problem, "too short"},
        FirstBytes{"TracerMagicAlone", kMagic, FrameSource::Result::Problem, "too short"},
        FirstBytes{"ShortText", textBytes("not a capture"), FrameSource::Result::Problem,
                   "too short"},
        FirstBytes{"WaveFile", textBytes("RIFF....WAVEfmt a sound, not a capture"),
                   FrameSource::Result::Problem, "no chunk header"},
        FirstBytes{"MagicBigEndian", withFirst(tracerChunk(false), {0xE1, 0x15, 0x60, 0x0D}),
                   FrameSource::Result::Problem, "no chunk header"},
        FirstBytes{"MagicOneByteLate", withFirst(tracerChunk(false), {0x00, 0x0D, 0x60, 0x15}),
                   FrameSource::Result::Problem, "no chunk header"},
        FirstBytes{"TracerMagicThenNonsense", withFirst(Bytes(40, 0xFF), kMagic),
                   FrameSource::Result::Problem, "no chunk header"}),
    byName);

TEST(CaptureFormats, AFileOfNoFormatIsRefusedByTheTracersReader)
{
    ScratchFolder folder;
    const auto file = folder / "notes.txt";
    writeBytes(file, textBytes("RIFF....WAVEfmt a sound, not a capture"));
    std::string error;
    const auto source = openCapture(file, {}, error);
    ASSERT_TRUE(source) << error;
    ASSERT_EQ(source->next(), FrameSource::Result::Problem);
    EXPECT_EQ(source->problem().kind, ReadProblem::Kind::NotACapture);
    // A file that matches nothing still gets a format name, that of the reader which refused it.
    EXPECT_EQ(source->problem().format, "e1-tracer");
}

// A table of two formats, one told by a magic and one by a first header of
// eight bytes that makes sense when it starts with two zeros.
bool startsWithTwoZeros(std::span<const std::uint8_t> header)
{
    // Reads two bytes without checking the size, so it relies on the table entry asking for eight.
    return header[0] == 0 && header[1] == 0;
}

constexpr std::uint8_t kOtherMagic[] = {'R', 'I', 'F', 'F'};

// The guess stands before the magic, so table order alone doesn't favour the magic. The last
// member can be null because these tests open nothing through the table.
constexpr CaptureFormat kTwoFormats[] = {
    {"guessed", CaptureFormat::Heuristic{8, startsWithTwoZeros}, nullptr},
    {"magic", CaptureFormat::Magic{kOtherMagic}, nullptr},
};

// Which format of the table a file's first bytes name: "" for none.
struct Telling
{
    std::string name;
    Bytes firstBytes;
    std::string format;
};

void PrintTo(const Telling &c, std::ostream *out)
{
    *out << c.name;
}

class FormatOfTest : public ::testing::TestWithParam<Telling>
{
};

TEST_P(FormatOfTest, AMagicNamesAFileBeforeAnyGuess)
{
    const Telling &c = GetParam();
    const CaptureFormat *format = formatOf(kTwoFormats, c.firstBytes);
    // formatOf returns null when no format fits; that becomes "" so that one comparison serves
    // both outcomes.
    EXPECT_EQ(format ? std::string(format->name) : std::string(), c.format);
}

// Cut-short cases stop one byte early: three of the magic's four letters, seven of the header's
// eight bytes. Seven zeros would satisfy the guess itself, so it is the missing byte that rules
// them out.
INSTANTIATE_TEST_SUITE_P(Table, FormatOfTest,
                         ::testing::Values(Telling{"MagicThatTheGuessWouldTakeToo",
                                                   {'R', 'I', 'F', 'F', 0, 0, 0, 0, 0},
                                                   "magic"},
                                           Telling{"MagicAlone", textBytes("RIFF"), "magic"},
                                           Telling{"MagicCutShort", textBytes("RIF"), ""},
                                           Telling{"SensibleHeader", Bytes(8, 0), "guessed"},
                                           Telling{"SensibleHeaderCutShort", Bytes(7, 0), ""},
                                           Telling{"NonsenseHeader", Bytes(8, 0xFF), ""},
                                           Telling{"Empty", {}, ""}),
                         byName);

TEST(CaptureFormats, TheFormatIsToldOnceTheLongestMagicOrHeaderIsThere)
{
    // The larger of the magic's 4 bytes and the guessed header's 8.
    EXPECT_EQ(bytesToTell(kTwoFormats), 8u);
}

TEST(CaptureFormats, AFollowedFileIsToldOnceItHoldsAHeader)
{
    ScratchFolder folder;
    const auto file = folder / "growing.e1cap";
    const Bytes chunk = tracerChunk(false);
    // The file must exist before it can be opened, even with nothing in it.
    writeBytes(file, {});
    std::string error;
    const auto source = openCapture(file, {}, error);
    ASSERT_TRUE(source) << error;
    // While following, End means nothing more yet. Without it, an empty file is refused as
    // "empty".
    source->setFollow(true);
    EXPECT_EQ(source->next(), FrameSource::Result::End);
    // Ten bytes hold the whole magic but less than the 23-byte header, so the reader must still
    // wait.
    writeBytes(file, Bytes(chunk.begin(), chunk.begin() + 10), true);
    EXPECT_EQ(source->next(), FrameSource::Result::End);
    writeBytes(file, Bytes(chunk.begin() + 10, chunk.end()), true);
    ASSERT_EQ(source->next(), FrameSource::Result::Frames);
    EXPECT_EQ(source->block().time, kTime);
    // Both early reads left the position alone: the chunk is read from its first byte and counted
    // in full.
    EXPECT_EQ(source->position(), chunk.size());
}

TEST(CaptureFormats, StoppingFollowRefusesAFileTooShortToTell)
{
    ScratchFolder folder;
    const auto file = folder / "growing.e1cap";
    writeBytes(file, kMagic);
    std::string error;
    const auto source = openCapture(file, {}, error);
    ASSERT_TRUE(source) << error;
    source->setFollow(true);
    EXPECT_EQ(source->next(), FrameSource::Result::End);
    // No more bytes are expected now, so the four already there are judged as in a file that isn't
    // followed.
    source->stopFollowing();
    ASSERT_EQ(source->next(), FrameSource::Result::Problem);
    EXPECT_EQ(source->problem().message,
              file.string() + ": not an e1-tracer capture (too short) at offset 0");
}

TEST(CaptureFormats, AFolderIsUnreadable)
{
    ScratchFolder folder;
    std::string error;
    // Opening a folder succeeds here and reading it fails, so the error comes from next() and is
    // Unreadable, not NotACapture.
    const auto source = openCapture(folder.path(), {}, error);
    ASSERT_TRUE(source) << error;
    ASSERT_EQ(source->next(), FrameSource::Result::Problem);
    EXPECT_EQ(source->problem().kind, ReadProblem::Kind::Unreadable);
    EXPECT_EQ(source->problem().message, folder.path().string() + ": read error at offset 0");
    EXPECT_EQ(source->next(), FrameSource::Result::End);
}

TEST(CaptureFormats, AMissingFileIsNotOpened)
{
    ScratchFolder folder;
    std::string error;
    // Unlike a folder, a missing file gives no source at all, and the system's reason is put in
    // error.
    EXPECT_FALSE(openCapture(folder / "missing.e1cap", {}, error));
    EXPECT_EQ(error, (folder / "missing.e1cap").string() + ": No such file or directory");
}

} // namespace
} // namespace e1::test
