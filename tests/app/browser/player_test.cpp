// SPDX-License-Identifier: Apache-2.0
#include "browserfixture.h"

#include "browser/recordingplayer.h"

#include "callstore/integrity.h"

#include <QAudioDevice>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTest>

#include <fstream>

namespace {

constexpr const char *kRecording = "08/GLogger1-20261201_080000.wav";

class Player : public BrowserFixture
{
protected:
    // Chooses the list's first call with the keyboard, as the list has it.
    void chooseFirstCall()
    {
        list().setFocus();
        QTest::keyClick(&list(), Qt::Key_Home);
    }

    QString message() { return player().message(); }
    static QString changedText()
    {
        return QString("A gravação %1 foi alterada: o arquivo não confere com o SHA-256 "
                       "guardado. Ela não será tocada.")
            .arg(kRecording);
    }
    QPushButton &playButton() { return *player().findChild<QPushButton *>("playButton"); }
    QSlider &position() { return *player().findChild<QSlider *>("position"); }
    QString time() { return player().findChild<QLabel *>("time")->text(); }
};

struct LengthCase
{
    const char *name;
    // The recording, in the format its extension names.
    const char *recording;
    int milliseconds;
    // The player's time at the end.
    const char *time;
};

class PlayedToTheEnd : public Player, public ::testing::WithParamInterface<LengthCase>
{
};

// Recordings shorter than a minute show their tenths of a second: one under
// a second does not read as none. Each format plays: WAV, FLAC, Ogg Opus.
TEST_P(PlayedToTheEnd, PlaysARecordingToItsEndOnTheAudioOutput)
{
    add(recorded(callAt("2026-12-01T08:00:00Z", 1, "1155501234", "2000"), GetParam().recording,
                 GetParam().milliseconds));
    openBrowser();
    ASSERT_FALSE(QMediaDevices::audioOutputs().isEmpty())
        << "no audio output: the tests' PulseAudio null sink (audiosink.sh) is not running";

    chooseFirstCall();
    QSignalSpy ended(&player(), &RecordingPlayer::playedToEnd);
    // A double click is a click, then the second press the system reports
    // as a double click.
    const QPoint firstRow = list().visualRect(list().model()->index(0, 0)).center();
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, firstRow);
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, firstRow);
    ASSERT_TRUE(ended.wait(20'000));
    EXPECT_EQ(message(), "");
    EXPECT_EQ(position().maximum(), GetParam().milliseconds);
    EXPECT_EQ(position().value(), position().maximum());
    EXPECT_EQ(time(), GetParam().time);
    EXPECT_EQ(playButton().text(), "&Tocar");
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, PlayedToTheEnd,
    ::testing::Values(
        LengthCase{"SecondAndAHalf", kRecording, 1500, "00:01.5 / 00:01.5"},
        LengthCase{"SixTenths", kRecording, 600, "00:00.6 / 00:00.6"},
        LengthCase{"Flac", "08/GLogger1-20261201_080000.flac", 1500, "00:01.5 / 00:01.5"},
        LengthCase{"Opus", "08/GLogger1-20261201_080000.opus", 1500, "00:01.5 / 00:01.5"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Player, SpacePlaysAndPauses)
{
    add(recorded(callAt("2026-12-01T08:00:00Z", 1, "1155501234", "2000"), kRecording, 20'000));
    openBrowser();
    chooseFirstCall();
    QTest::keyClick(&list(), Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return playButton().text() == "&Pausar"; }, 20'000));
    QTest::keyClick(&list(), Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return playButton().text() == "&Tocar"; }, 20'000));
    EXPECT_EQ(message(), "");
}

TEST_F(Player, TellsThatTheRecordingIsMissing)
{
    add(recorded(callAt("2026-12-01T08:00:00Z", 1, "1155501234", "2000"), kRecording));
    openBrowser();
    std::filesystem::remove(recordings() / kRecording);
    chooseFirstCall();
    QTest::keyClick(&list(), Qt::Key_Space);
    EXPECT_EQ(message(), QString("A gravação %1 não foi encontrada.").arg(kRecording));
    EXPECT_EQ(playButton().text(), "&Tocar");
}

TEST_F(Player, RefusesARecordingChangedSinceItWasKept)
{
    add(recorded(callAt("2026-12-01T08:00:00Z", 1, "1155501234", "2000"), kRecording));
    openBrowser();
    std::ofstream(recordings() / kRecording, std::ios::app) << "x";
    chooseFirstCall();
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_EQ(message(), changedText());
    EXPECT_EQ(playButton().text(), "&Tocar");
}

TEST_F(Player, ChecksAHashKeptAfterTheCallWasListed)
{
    calls::CallRecord call = callAt("2026-12-01T08:00:00Z", 1, "1155501234", "2000");
    call.recording = kRecording;
    add(call);
    openBrowser();
    recorded(call, kRecording);
    store().setRecordingHash(kRecording, calls::sha256OfFile(recordings() / kRecording));
    std::ofstream(recordings() / kRecording, std::ios::app) << "x";
    chooseFirstCall();
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_EQ(message(), changedText());
}

TEST_F(Player, TellsWhenRetentionRemovedTheRecording)
{
    const std::int64_t id =
        add(recorded(callAt("2026-12-01T08:00:00Z", 1, "1155501234", "2000"), kRecording));
    store().markRecordingRemoved(id, calls::test::at("2026-12-20T03:00:00Z"));
    openBrowser();
    EXPECT_EQ(column(CallColumn::Recording).join(' '), "Removida");
    chooseFirstCall();
    EXPECT_EQ(message(), "A gravação foi removida pela retenção em 20/12/2026 03:00:00.");
    EXPECT_FALSE(playButton().isEnabled());
}

TEST_F(Player, OpensTheRecordingsFolder)
{
    add(callAt("2026-12-01T07:00:00Z", 1, "1155501234", "2000"));
    add(recorded(callAt("2026-12-01T08:00:00Z", 1, "1155501234", "2000"), kRecording));
    openBrowser();
    EXPECT_EQ(column(CallColumn::Recording).join('|'), "Gravada|");
    chooseFirstCall();
    QTest::mouseClick(&control<QPushButton>("folderButton"), Qt::LeftButton);
    EXPECT_EQ(foldersOpened, std::vector<std::filesystem::path>{recordings() / "08"});

    QTest::keyClick(&list(), Qt::Key_Down);
    EXPECT_EQ(message(), "Chamada sem gravação.");
    EXPECT_FALSE(control<QPushButton>("folderButton").isEnabled());
}

} // namespace
