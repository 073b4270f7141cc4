// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "controlfixture.h"
#include "decodedaudio.h"
#include "encoding/cp1252.h"
#include "filesizelimit.h"
#include "model/codes.h"
#include "takennames.h"
#include "wavreader.h"

namespace ambaro::test {
namespace {

using wav::test::FileSizeLimit;
using wav::test::readWav;
using wav::test::WavFile;

// Starts each test with the driver enabled and a logger on port 1 only, and with the events of
// that preparation already taken, so that a test sees just those it causes itself.
class Recording : public ControlFixture
{
public:
    void SetUp() override
    {
        create();
        enableDriver();
        ASSERT_EQ(code(call(dispid::CreateLogger, 1, 1)), 0);
        takeEvents();
    }

    std::u16string pathOf(const std::string &name)
    {
        // Each byte becomes one UTF-16 unit, which is right for ASCII only. A name with other
        // characters has to be added as a UTF-16 literal.
        const std::string path = (folder() / name).string();
        return std::u16string(path.begin(), path.end());
    }
};

TEST_F(Recording, WritesAPlayableWavWhileItRecordsAndFinishesItAtStop)
{
    ASSERT_EQ(code(call(dispid::RecordFile, 1, pathOf("a.wav"), u"")), 0);
    advance(2.0);
    // Not yet stopped: the header already describes what is on disk, so a
    // process killed now leaves a playable file.
    const WavFile running = readWav(folder() / "a.wav");
    // The RIFF size leaves out the tag and the size field themselves, 8 bytes together, hence the
    // sum.
    EXPECT_EQ(running.riffSize + 8, running.fileSize);
    // The data chunk is the last one: its end must be the end of the file, with nothing the header
    // doesn't count.
    EXPECT_EQ(running.dataOffset + running.dataSize, running.fileSize);
    // Audio reaches the disk every half second, so a running file may be that much behind the
    // clock.
    EXPECT_NEAR(running.seconds(), 2.0, 0.5);

    advance(1.0);
    ASSERT_EQ(code(call(dispid::StopRecordFile, 1)), 0);
    const WavFile wav = readWav(folder() / "a.wav");
    EXPECT_EQ(wav.riff, "RIFF");
    EXPECT_EQ(wav.wave, "WAVE");
    EXPECT_EQ(wav.formatTag, 1);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.sampleRate, 8000u);
    // 8000 samples a second of one channel and 2 bytes each make 16000 bytes a second.
    EXPECT_EQ(wav.byteRate, 16000u);
    EXPECT_EQ(wav.blockAlign, 2);
    EXPECT_EQ(wav.bitsPerSample, 16);
    // Exact, unlike the length while running: the stop writes what was still pending, so 3 seconds
    // give 48000 bytes.
    EXPECT_EQ(wav.dataSize, 3u * 16000u);
    EXPECT_EQ(wav.riffSize + 8, wav.fileSize);
}

// The file's extension chooses its format; the third text, an Opus
// recording's bitrate. While it records, what a kill would leave plays.
class RecordingInAFormat
    : public Recording,
      public ::testing::WithParamInterface<std::pair<const char *, const char16_t *>>
{
};

TEST_P(RecordingInAFormat, IsWrittenAsItsNameSaysAndPlaysWhileItRecords)
{
    const std::string name = std::string("a") + GetParam().first;
    ASSERT_EQ(code(call(dispid::RecordFile, 1, pathOf(name), std::u16string(GetParam().second))),
              0);
    advance(2.0);
    const auto running = audiofile::test::decodeAudio(folder() / name);
    EXPECT_EQ(running.problem, "");
    EXPECT_NEAR(running.seconds(), 2.0, 0.5);
    advance(1.0);
    ASSERT_EQ(code(call(dispid::StopRecordFile, 1)), 0);
    const auto stopped = audiofile::test::decodeAudio(folder() / name);
    EXPECT_EQ(stopped.problem, "");
    EXPECT_EQ(stopped.channels, 1);
    // The tolerance shrinks from half a second to a millisecond, since a stopped file must hold
    // all its audio.
    EXPECT_NEAR(stopped.seconds(), 3.0, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordingInAFormat,
                         ::testing::Values(std::pair{".flac", u""}, std::pair{".opus", u""},
                                           std::pair{".opus", u"24"}),
                         [](const auto &info) {
                             // Two cases share the extension .opus, and test names must be unique,
                             // so a case with a bitrate gets a suffix. The first character of an
                             // empty text is its terminating zero, which counts as false.
                             return spelledName(info.param.first) +
                                    (*info.param.second ? "At24" : "");
                         });

TEST_F(Recording, ABitrateItsFormatDoesNotTakeIsAnInvalidParameter)
{
    // A WAV file takes no bitrate at all, so even a plausible 16 is refused.
    for (const char16_t *bitrate : {u"16", u"x", u"-5"})
        EXPECT_EQ(code(call(dispid::RecordFile, 1, pathOf("a.wav"), std::u16string(bitrate))),
                  code::InvalidParameter);
    // For Opus, where 24 is accepted, these are numbers out of range and a number followed by a
    // letter, which must not be read as 16.
    for (const char16_t *bitrate : {u"5", u"65", u"16k", u"99999"})
        EXPECT_EQ(code(call(dispid::RecordFile, 1, pathOf("a.opus"), std::u16string(bitrate))),
                  code::InvalidParameter);
    // The bitrate has to be checked before the file is created, or a refusal would leave an empty
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(folder() / "a.wav"));
    EXPECT_FALSE(std::filesystem::exists(folder() / "a.opus"));
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(Recording, StartAndStopAreRaisedFromTheLibraryThread)
{
    ASSERT_EQ(code(call(dispid::RecordFile, 1, pathOf("a.wav"), u"")), 0);
    ASSERT_EQ(code(call(dispid::StopRecordFile, 1)), 0);
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (Event{dispid::OnRecordStart, {std::int16_t{1}}, false}));
    EXPECT_EQ(events[1],
              (Event{dispid::OnRecordStop, {std::int16_t{1}, stopstatus::Requested}, false}));
    EXPECT_FALSE(events[0].fromCallerThread);
    EXPECT_FALSE(events[1].fromCallerThread);
}

TEST_F(Recording, RefusalsLeaveNoFileAndRaiseNothing)
{
    // Only port 1 was given a logger.
    EXPECT_EQ(code(call(dispid::RecordFile, 2, pathOf("b.wav"), u"")), code::NoLogger);
    EXPECT_EQ(code(call(dispid::RecordFile, 1, pathOf("missing/c.wav"), u"")),
              code::FileNotCreated);
    EXPECT_EQ(code(call(dispid::RecordFile, 1, u"", u"")), code::FileNotCreated);
    // The refused attempts on port 1 must not leave it marked as recording.
    EXPECT_EQ(code(call(dispid::StopRecordFile, 1)), code::NotRecording);
    EXPECT_FALSE(std::filesystem::exists(folder() / "b.wav"));
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(Recording, OnAFullDiskIsRefusedAndLeavesNoEmptyFile)
{
    {
        // The limit lasts as long as this object. The block ends it before the checks, so that
        // only the attempt to record meets a full disk.
        const FileSizeLimit full(0);
        EXPECT_EQ(code(call(dispid::RecordFile, 1, pathOf("a.wav"), u"")), code::FileNotCreated);
    }
    EXPECT_FALSE(std::filesystem::exists(folder() / "a.wav"));
    EXPECT_EQ(code(call(dispid::StopRecordFile, 1)), code::NotRecording);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(Recording, StoppedWhenTheDiskIsFullItsLossIsALibraryError)
{
    ASSERT_EQ(code(call(dispid::RecordFile, 1, pathOf("a.wav"), u"")), 0);
    takeEvents();
    clock->advance(0.25); // written at the stop, not yet by the half-second pump
    {
        const FileSizeLimit full(0);
        ASSERT_EQ(code(call(dispid::StopRecordFile, 1)), 0);
    }
    // The stop itself returns 0 and its event carries status 0. The loss is told separately and
    // afterwards, as error 105 on card 1.
    EXPECT_EQ(describe(takeEvents()), (std::vector<std::string>{"RE 1 0", "ER 1 105"}));
    char buffer[256];
    call(dispid::GetErrorMessage, boarderror::RecordingNotWritten, buffer);
    // The message arrives in Windows-1252 while this source is UTF-8, so the expected text is
    // converted before comparing.
    EXPECT_EQ(std::string(buffer),
              cp1252::fromUtf8("Não foi possível gravar o arquivo de gravação"));
}

class RecordingOverATakenName : public Recording,
                                public ::testing::WithParamInterface<::test::Taken>
{
};

// RecordFile never replaces a file nor writes through a link: the window
// picks a free name, and one taken since is refused.
TEST_P(RecordingOverATakenName, IsRefusedAndLeavesItAsItWas)
{
    // A second directory, handed to both helpers, gives a link somewhere to lead, so that a write
    // through it can be noticed.
    const auto elsewhere = folder() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    ::test::take(folder() / "a.wav", GetParam(), elsewhere);
    EXPECT_EQ(code(call(dispid::RecordFile, 1, pathOf("a.wav"), u"")), code::FileNotCreated);
    ::test::expectUntouched(folder() / "a.wav", GetParam(), elsewhere);
    EXPECT_TRUE(takeEvents().empty());
}

INSTANTIATE_TEST_SUITE_P(Names, RecordingOverATakenName, ::testing::ValuesIn(::test::kTakenNames),
                         byCaseName);

TEST_F(Recording, APortRecordsOneFileAtATime)
{
    ASSERT_EQ(code(call(dispid::RecordFile, 1, pathOf("a.wav"), u"")), 0);
    EXPECT_EQ(code(call(dispid::RecordFile, 1, pathOf("b.wav"), u"")), code::AlreadyRecording);
    // The refusal must come before the second file is opened.
    EXPECT_FALSE(std::filesystem::exists(folder() / "b.wav"));
}

TEST_F(Recording, NonAsciiPathsAreWrittenAsUtf8)
{
    // Joining the folder with an empty name leaves a trailing separator, so the file name can be
    // appended directly. It can't go through pathOf(), which widens single bytes.
    const std::u16string path = pathOf("") + u"grava\u00e7\u00e3o.wav";
    ASSERT_EQ(code(call(dispid::RecordFile, 1, path, u"")), 0);
    ASSERT_EQ(code(call(dispid::StopRecordFile, 1)), 0);
    EXPECT_TRUE(std::filesystem::exists(folder() / "gravação.wav"));
}

// One way for a recording to end: the operation that causes it and the stop status its event must
// carry.
struct Ending
{
    const char *name;
    int dispid;
    std::int16_t stopStatus;
};

void PrintTo(const Ending &c, std::ostream *os)
{
    *os << c.name << " with stop status " << c.stopStatus;
}

class RecordingEnds : public Recording, public ::testing::WithParamInterface<Ending>
{
};

TEST_P(RecordingEnds, WithTheFileFinishedAndItsStopStatus)
{
    ASSERT_EQ(code(call(dispid::RecordFile, 1, pathOf("a.wav"), u"")), 0);
    advance(1.0);
    // Disabling the driver concerns every port and takes no argument; the other operations are
    // given port 1.
    if (GetParam().dispid == dispid::DisableDriver)
        ASSERT_EQ(code(call(GetParam().dispid)), 0);
    else
        ASSERT_EQ(code(call(GetParam().dispid, 1)), 0);
    const auto events = takeEvents();
    ASSERT_FALSE(events.empty());
    // Only the last event is compared, so an operation may raise others before the recording's
    // stop.
    EXPECT_EQ(events.back(),
              (Event{dispid::OnRecordStop, {std::int16_t{1}, GetParam().stopStatus}, false}));
    const WavFile wav = readWav(folder() / "a.wav");
    EXPECT_EQ(wav.dataSize, 16000u);
    EXPECT_EQ(wav.riffSize + 8, wav.fileSize);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, RecordingEnds,
    ::testing::Values(Ending{"StopRecordFile", dispid::StopRecordFile, stopstatus::Requested},
                      Ending{"DestroyLogger", dispid::DestroyLogger, stopstatus::LoggerDestroyed},
                      Ending{"DisableDriver", dispid::DisableDriver, stopstatus::DriverDisabled}),
    byName);

struct FormatCase
{
    int format;
    std::uint16_t tag;
    std::uint16_t bits;
    std::uint32_t byteRate;
};

void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << "format " << c.format << ": WAV tag " << c.tag << ", " << c.bits << " bits, "
        << c.byteRate << " bytes/s";
}

class RecordFormats : public Recording, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(RecordFormats, FileFollowsThePortsFormat)
{
    // The format is set before the recording starts, as the file's header depends on it.
    ASSERT_EQ(code(call(dispid::SetRecordFormat, 1, GetParam().format)), 0);
    ASSERT_EQ(code(call(dispid::RecordFile, 1, pathOf("a.wav"), u"")), 0);
    advance(1.0);
    ASSERT_EQ(code(call(dispid::StopRecordFile, 1)), 0);
    const WavFile wav = readWav(folder() / "a.wav");
    EXPECT_EQ(wav.formatTag, GetParam().tag);
    EXPECT_EQ(wav.bitsPerSample, GetParam().bits);
    EXPECT_EQ(wav.byteRate, GetParam().byteRate);
    EXPECT_EQ(wav.sampleRate, 8000u);
    // After exactly one second the data is as long as the byte rate: 8000 bytes for the 8-bit
    // formats, A-law (tag 6) and mu-law (tag 7), and 16000 for 16-bit PCM (tag 1).
    EXPECT_EQ(wav.dataSize, GetParam().byteRate);
    EXPECT_EQ(wav.riffSize + 8, wav.fileSize);
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordFormats,
                         ::testing::Values(FormatCase{1, 6, 8, 8000}, FormatCase{2, 1, 16, 16000},
                                           FormatCase{3, 7, 8, 8000}),
                         [](const auto &info) {
                             return "Format" + std::to_string(info.param.format) + "_Tag" +
                                    std::to_string(info.param.tag) + "_" +
                                    std::to_string(info.param.bits) + "Bits";
                         });

// A port and the card its error must name. With 60 ports to a card, (port - 1) / 60 + 1 gives card
// 1 for port 31 and card 2 for ports 61 and 120.
struct WriteFailure
{
    int port;
    int card;
};

void PrintTo(const WriteFailure &c, std::ostream *os)
{
    *os << "port " << c.port << " of card " << c.card;
}

class RecordingThatCannotBeWritten : public Recording,
                                     public ::testing::WithParamInterface<WriteFailure>
{
public:
    void SetUp() override
    {
        // Ports 61 and 120 exist only with a second board.
        create(R"({"boards": 2, "traffic": {"callsPerMinute": 0}})");
        enableDriver();
        ASSERT_EQ(code(call(dispid::CreateLogger, GetParam().port, 1)), 0);
        ASSERT_EQ(code(call(dispid::RecordFile, GetParam().port, pathOf("a.wav"), u"")), 0);
        takeEvents();
    }
};

TEST_P(RecordingThatCannotBeWritten, StopsWithStatus3AndRaisesALibraryErrorOnItsCard)
{
    {
        // The recording began with room on the disk, so the failure comes from writing during this
        // second and not from creating the file.
        const FileSizeLimit full(0);
        advance(1.0);
    }
    const std::string port = std::to_string(GetParam().port);
    EXPECT_EQ(describe(takeEvents()),
              (std::vector<std::string>{"RE " + port + " 3",
                                        "ER " + std::to_string(GetParam().card) + " 105"}));
    // The failure has already ended the recording, so there is nothing left to stop.
    EXPECT_EQ(code(call(dispid::StopRecordFile, GetParam().port)), code::NotRecording);
}

INSTANTIATE_TEST_SUITE_P(Ports, RecordingThatCannotBeWritten,
                         ::testing::Values(WriteFailure{1, 1}, WriteFailure{31, 1},
                                           WriteFailure{61, 2}, WriteFailure{120, 2}),
                         [](const auto &info) {
                             return "Port" + std::to_string(info.param.port) + "_Card" +
                                    std::to_string(info.param.card);
                         });

TEST_F(Recording, ItsLengthIsRealTimeWhateverTheSpeed)
{
    // The control made by SetUp() has the normal speed; it goes before another is created in its
    // place.
    control.reset();
    create(R"({"speed": 10, "traffic": {"callsPerMinute": 0}})");
    enableDriver();
    ASSERT_EQ(code(call(dispid::CreateLogger, 1, 1)), 0);
    ASSERT_EQ(code(call(dispid::RecordFile, 1, pathOf("a.wav"), u"")), 0);
    advance(1.5);
    ASSERT_EQ(code(call(dispid::StopRecordFile, 1)), 0);
    // 1.5 seconds of the clock at 16000 bytes each make 24000. Counting the 15 model seconds would
    // give 240000.
    EXPECT_EQ(readWav(folder() / "a.wav").dataSize, 24000u);
}

TEST_F(Recording, DestroyingTheControlFinishesTheFile)
{
    ASSERT_EQ(code(call(dispid::RecordFile, 1, pathOf("a.wav"), u"")), 0);
    advance(1.25);
    control.reset();
    const WavFile wav = readWav(folder() / "a.wav");
    // 1.25 seconds make 20000 bytes. The last quarter second falls between two half-second writes,
    // so it is there only if destruction writes it.
    EXPECT_EQ(wav.dataSize, 20000u);
    EXPECT_EQ(wav.riffSize + 8, wav.fileSize);
}

} // namespace
} // namespace ambaro::test
