// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "decodedcapture.h"

#include "capture/chunkwriter.h"
#include "capture/tracerreader.h"

#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace e1::test {
namespace {

// Checks that a capture reader gives back what a chunk writer put in the file, and that it reports
// damage once and carries on. Each test writes a scratch file, spoils or cuts it where needed,
// then calls next() step by step; the result tells whether chunk() and block() or problem() hold
// the answer. A chunk with frames is a 23-byte header, a 4-byte position and 32-byte frames, which
// the expected offsets rely on. While following, an unfinished tail is something to wait for, not
// a problem.
constexpr CaptureTime kTime = 1'796'549'400'123'456;

// The bytes share one value, so looking at a single byte is enough to tell which chunk was read.
// Eight frames give 8 * 32 = 256 bytes.
std::vector<std::uint8_t> framesOf(int count, std::uint8_t fill)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(count * kFrameBytes), fill);
}

std::unique_ptr<TracerReader> openReader(const std::filesystem::path &file)
{
    std::string error;
    auto reader = TracerReader::open(file, error);
    EXPECT_TRUE(reader) << error;
    return reader;
}

void appendBytes(const std::filesystem::path &file, const std::vector<std::uint8_t> &bytes)
{
    // Append mode creates a missing file and otherwise keeps what is there, so this makes new
    // files, even empty ones, and lets a followed file grow. The stream closes on return, before
    // the reader looks again.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class TracerReaderTest : public ::testing::Test
{
protected:
    // Eight frames on endpoint A, twelve on B, then a USB error on A.
    void writeChunks()
    {
        auto writer = ChunkWriter::create(file_);
        ASSERT_TRUE(writer);
        writer->writeFrames(kTime, capture::kEndpointA, 5, framesOf(8, 0x11));
        writer->writeFrames(kTime + 1000, capture::kEndpointB, 13, framesOf(12, 0x22));
        writer->writeUsbError(kTime + 2000, capture::kEndpointA);
    }

    // Must stay above file_, whose initialiser uses it: members are initialised in declaration
    // order.
    ScratchFolder folder_;
    std::filesystem::path file_ = folder_ / "capture.e1cap";
};

TEST_F(TracerReaderTest, ReadsChunksAsWritten)
{
    writeChunks();
    auto reader = openReader(file_);
    ASSERT_EQ(reader->next(), TracerReader::Result::Frames);
    EXPECT_EQ(reader->chunk().time, kTime);
    EXPECT_EQ(reader->chunk().endpoint, capture::kEndpointA);
    EXPECT_EQ(reader->chunk().frameCount(), 8);
    EXPECT_EQ(reader->chunk().firstFramePosition, 5);
    EXPECT_EQ(reader->chunk().frames[0], 0x11);

    ASSERT_EQ(reader->next(), TracerReader::Result::Frames);
    EXPECT_EQ(reader->chunk().time, kTime + 1000);
    EXPECT_EQ(reader->chunk().endpoint, capture::kEndpointB);
    EXPECT_EQ(reader->chunk().frameCount(), 12);
    // The first chunk takes 23 + 4 + 256 = 283 bytes, so the second starts at 283.
    EXPECT_EQ(reader->chunk().offset, 23u + 4u + 8u * 32u);

    ASSERT_EQ(reader->next(), TracerReader::Result::Gap);
    EXPECT_TRUE(reader->chunk().usbError());
    EXPECT_EQ(reader->chunk().frameCount(), 0);
    EXPECT_EQ(reader->next(), TracerReader::Result::End);
}

// Which direction each endpoint's chunks carry, as the reader is told.
struct Cabling
{
    std::string name;
    // Handed to open(): chunks from this endpoint become Side::Network blocks, those from the
    // other one Side::Pbx.
    std::uint8_t networkEndpoint;
    Side sideOfA;
    Side sideOfB;
};

void PrintTo(const Cabling &c, std::ostream *out)
{
    *out << c.name;
}

// Uses WithParamInterface, not TestWithParam, because TracerReaderTest already brings the single
// ::testing::Test base a fixture may have.
class TracerCablingTest : public TracerReaderTest, public ::testing::WithParamInterface<Cabling>
{
};

TEST_P(TracerCablingTest, EachChunkIsABlockOfTheDirectionItsEndpointCarries)
{
    writeChunks();
    std::string error;
    const auto reader = TracerReader::open(file_, error, {GetParam().networkEndpoint});
    ASSERT_TRUE(reader) << error;
    ASSERT_EQ(reader->next(), TracerReader::Result::Frames);
    EXPECT_EQ(reader->block().side, GetParam().sideOfA);
    EXPECT_EQ(reader->block().frames[0], 0x11);
    ASSERT_EQ(reader->next(), TracerReader::Result::Frames);
    EXPECT_EQ(reader->block().side, GetParam().sideOfB);
    EXPECT_EQ(reader->block().frames[0], 0x22);
    // Lost data has a direction too: the error was written on A, so the gap belongs to A's side,
    // with a text in place of frames.
    ASSERT_EQ(reader->next(), TracerReader::Result::Gap);
    EXPECT_EQ(reader->block().side, GetParam().sideOfA);
    EXPECT_TRUE(reader->block().frames.empty());
    EXPECT_EQ(reader->block().lost, "USB error: the tracer lost data");
}

INSTANTIATE_TEST_SUITE_P(
    Endpoints, TracerCablingTest,
    ::testing::Values(Cabling{"NetworkOnA", capture::kEndpointA, Side::Network, Side::Pbx},
                      Cabling{"NetworkOnB", capture::kEndpointB, Side::Pbx, Side::Network}),
    byName);

TEST_F(TracerReaderTest, RefusesAFileThatIsNotACaptureNamingFileAndOffset)
{
    appendBytes(file_, std::vector<std::uint8_t>(100, 'x'));
    auto reader = openReader(file_);
    ASSERT_EQ(reader->next(), TracerReader::Result::Problem);
    EXPECT_EQ(reader->problem().kind, ReadProblem::Kind::NotACapture);
    EXPECT_NE(reader->problem().message.find(file_.string()), std::string::npos);
    EXPECT_NE(reader->problem().message.find("offset 0"), std::string::npos);
    EXPECT_EQ(reader->next(), TracerReader::Result::End);
}

TEST_F(TracerReaderTest, RefusesAnEmptyFile)
{
    appendBytes(file_, {});
    auto reader = openReader(file_);
    ASSERT_EQ(reader->next(), TracerReader::Result::Problem);
    EXPECT_EQ(reader->problem().kind, ReadProblem::Kind::NotACapture);
}

// An empty file is refused when read once, but while following its start may still arrive, so End
// means "nothing yet" here.
TEST_F(TracerReaderTest, WaitsForAnEmptyFileItFollows)
{
    appendBytes(file_, {});
    auto reader = openReader(file_);
    reader->setFollow(true);
    EXPECT_EQ(reader->next(), TracerReader::Result::End);
}

TEST_F(TracerReaderTest, ResumesAtTheNextChunkAfterDamage)
{
    std::uint64_t damageAt = 0;
    {
        auto writer = ChunkWriter::create(file_);
        writer->writeFrames(kTime, capture::kEndpointA, 0, framesOf(8, 1));
        damageAt = writer->size();
        // A magic followed by nonsense, then noise.
        writer->writeRaw(std::vector<std::uint8_t>{0x0D, 0x60, 0x15, 0xE1, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x42});
        writer->writeFrames(kTime + 1000, capture::kEndpointB, 0, framesOf(8, 2));
    }
    auto reader = openReader(file_);
    ASSERT_EQ(reader->next(), TracerReader::Result::Frames);
    // The magic and nineteen 0xFF bytes fill a 23-byte header whose length reads as -1, and 0x42
    // is one stray byte more. These 24 bytes give a single problem, after which the reader has to
    // pick up the chunk at 283 + 24 = 307.
    ASSERT_EQ(reader->next(), TracerReader::Result::Problem);
    EXPECT_EQ(reader->problem().kind, ReadProblem::Kind::Damaged);
    EXPECT_EQ(reader->problem().offset, damageAt);
    EXPECT_NE(reader->problem().message.find("offset " + std::to_string(damageAt)),
              std::string::npos);
    ASSERT_EQ(reader->next(), TracerReader::Result::Frames);
    EXPECT_EQ(reader->chunk().time, kTime + 1000);
    EXPECT_EQ(reader->chunk().frames[0], 2);
    EXPECT_EQ(reader->next(), TracerReader::Result::End);
}

TEST_F(TracerReaderTest, ReportsATruncatedLastChunkAndKeepsWhatCameBefore)
{
    std::uint64_t lastAt = 0;
    {
        auto writer = ChunkWriter::create(file_);
        writer->writeFrames(kTime, capture::kEndpointA, 0, framesOf(8, 1));
        lastAt = writer->size();
        writer->writeFrames(kTime + 1000, capture::kEndpointA, 8, framesOf(8, 2));
        // Leaves the second chunk its 23-byte header and 77 of its 260 body bytes.
        writer->truncate(lastAt + 100);
    }
    auto reader = openReader(file_);
    ASSERT_EQ(reader->next(), TracerReader::Result::Frames);
    ASSERT_EQ(reader->next(), TracerReader::Result::Problem);
    EXPECT_EQ(reader->problem().kind, ReadProblem::Kind::Truncated);
    EXPECT_EQ(reader->problem().offset, lastAt);
    EXPECT_EQ(reader->next(), TracerReader::Result::End);
}

TEST_F(TracerReaderTest, FollowsAFileThatGrowsInTheMiddleOfAChunk)
{
    std::vector<std::uint8_t> whole;
    {
        auto writer = ChunkWriter::create(file_);
        writer->writeFrames(kTime, capture::kEndpointA, 0, framesOf(8, 1));
        writer->writeFrames(kTime + 1000, capture::kEndpointB, 0, framesOf(8, 2));
    }
    {
        std::ifstream in(file_, std::ios::binary);
        // The empty braces make a default istreambuf_iterator, which stands for end of stream.
        // These iterators read unformatted, so bytes that look like whitespace are kept.
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t firstChunk = 23 + 4 + 8 * 32;
    // Cuts at 283 + 10 = 293, inside the second header and before its length field, so the chunk's
    // size is not yet known.
    std::filesystem::resize_file(file_, firstChunk + 10);

    auto reader = openReader(file_);
    reader->setFollow(true);
    ASSERT_EQ(reader->next(), TracerReader::Result::Frames);
    // The ten bytes are neither reported as truncated nor used up, and asking twice shows that End
    // is not final while following.
    EXPECT_EQ(reader->next(), TracerReader::Result::End);
    EXPECT_EQ(reader->next(), TracerReader::Result::End);

    // Supplies the file from byte 293 on, completing the chunk begun by the ten bytes. A reader
    // that had moved past those ten would start in mid-header and miss it.
    appendBytes(file_, {whole.begin() + firstChunk + 10, whole.end()});
    ASSERT_EQ(reader->next(), TracerReader::Result::Frames);
    EXPECT_EQ(reader->chunk().time, kTime + 1000);
    EXPECT_EQ(reader->chunk().frames.back(), 2);
    EXPECT_EQ(reader->next(), TracerReader::Result::End);
}

TEST_F(TracerReaderTest, StoppingFollowReportsTheChunkLeftIncomplete)
{
    {
        auto writer = ChunkWriter::create(file_);
        writer->writeFrames(kTime, capture::kEndpointA, 0, framesOf(8, 1));
        writer->truncate(40);
    }
    auto reader = openReader(file_);
    reader->setFollow(true);
    ASSERT_EQ(reader->next(), TracerReader::Result::End);
    // The file does not change here; the same tail turns from awaited to incomplete because no
    // more bytes are expected.
    reader->stopFollowing();
    EXPECT_EQ(reader->next(), TracerReader::Result::Problem);
}

// A header that is wrong in one field, after a sound first chunk.
struct BadHeader
{
    std::string name;
    std::int16_t length;
    std::uint8_t endpoint;
    std::uint64_t micros;
};

class TracerReaderBadHeaderTest : public ::testing::TestWithParam<BadHeader>
{
};

// Builds the 23 header bytes without a body: magic, seconds, microseconds, length and endpoint,
// with the integers lowest byte first. A length of 6404 becomes 0x04, 0x19.
std::vector<std::uint8_t> header(std::int16_t length, std::uint8_t endpoint, std::uint64_t micros)
{
    std::vector<std::uint8_t> bytes{0x0D, 0x60, 0x15, 0xE1};
    // The same second as kTime, so the time stays plausible and the field under test is the one at
    // fault.
    const std::uint64_t seconds = 1'796'549'400;
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<std::uint8_t>(seconds >> (8 * i)));
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<std::uint8_t>(micros >> (8 * i)));
    bytes.push_back(static_cast<std::uint8_t>(length));
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(length) >> 8));
    bytes.push_back(endpoint);
    return bytes;
}

TEST_P(TracerReaderBadHeaderTest, IsReportedAsDamageAndSkipped)
{
    ScratchFolder folder;
    const auto file = folder / "capture.e1cap";
    {
        auto writer = ChunkWriter::create(file);
        writer->writeFrames(kTime, capture::kEndpointA, 0, framesOf(1, 1));
        // No body follows, so the length cannot be used to skip ahead: going 36 bytes on would
        // land inside the next chunk, which is 23 + 4 + 32 = 59 bytes long, and lose it. The
        // reader has to find the next magic instead.
        writer->writeRaw(header(GetParam().length, GetParam().endpoint, GetParam().micros));
        writer->writeFrames(kTime + 1000, capture::kEndpointA, 0, framesOf(1, 3));
    }
    auto reader = openReader(file);
    ASSERT_EQ(reader->next(), TracerReader::Result::Frames);
    ASSERT_EQ(reader->next(), TracerReader::Result::Problem);
    EXPECT_EQ(reader->problem().kind, ReadProblem::Kind::Damaged);
    ASSERT_EQ(reader->next(), TracerReader::Result::Frames);
    EXPECT_EQ(reader->chunk().frames[0], 3);
}

// 1'000'000 is the first count that no longer fits within a second, and 31 bytes are one short of
// a frame. The length for 200 frames, 6404, still fits the signed 16-bit field, so it is refused
// for its size and not for being negative.
INSTANTIATE_TEST_SUITE_P(Headers, TracerReaderBadHeaderTest,
                         ::testing::Values(BadHeader{"UnknownEndpoint", 4 + 32, 0x83, 0},
                                           BadHeader{"MicrosecondsBeyondASecond", 4 + 32, 0x81,
                                                     1'000'000},
                                           BadHeader{"PartOfAFrame", 4 + 31, 0x81, 0},
                                           BadHeader{"FarTooManyFrames", 4 + 32 * 200, 0x81, 0}),
                         byName);

// The length counts the 4-byte position as well as the frames: 4 is a position alone, 0 not even
// that. Both are sound chunks and come back as Frames, so a caller must look at frameCount()
// before touching the data.
TEST_F(TracerReaderTest, ChunksOfFourBytesOrLessCarryNoFrames)
{
    {
        auto writer = ChunkWriter::create(file_);
        writer->writeFrames(kTime, capture::kEndpointA, 0, {});
        writer->writeRaw(header(0, capture::kEndpointB, 0));
    }
    auto reader = openReader(file_);
    ASSERT_EQ(reader->next(), TracerReader::Result::Frames);
    EXPECT_EQ(reader->chunk().length, 4);
    EXPECT_EQ(reader->chunk().frameCount(), 0);
    ASSERT_EQ(reader->next(), TracerReader::Result::Frames);
    EXPECT_EQ(reader->chunk().length, 0);
    EXPECT_EQ(reader->next(), TracerReader::Result::End);
}

} // namespace
} // namespace e1::test
