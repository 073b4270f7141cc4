// SPDX-License-Identifier: Apache-2.0
#include "recordingplayer.h"

#include "callcolumns.h"

#include "callstore/callstore.h"
#include "callstore/integrity.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Plays one call's recording, with a button, a position slider, a time label and a message line.
// setCall takes the call and resets the player; togglePlayback pauses, resumes or hands over to
// play, which checks the file before giving it to the media player. The media player's signals
// move the slider and set the time and the button's text, while the slider's value changes seek
// the player. Whether there is something to play is kept in the button's enabled state, which
// togglePlayback and play test before they use call_.
QString problemText(const calls::RecordingProblem &problem)
{
    const QString file = QString::fromStdString(problem.path);
    switch (problem.kind) {
    case calls::RecordingProblem::Kind::Missing:
        return QStringLiteral("A gravação %1 não foi encontrada.").arg(file);
    case calls::RecordingProblem::Kind::Differs:
        return QStringLiteral("A gravação %1 foi alterada: o arquivo não confere com o "
                              "SHA-256 guardado. Ela não será tocada.")
            .arg(file);
    case calls::RecordingProblem::Kind::Unreadable:
        break;
    }
    return QStringLiteral("Não foi possível ler a gravação %1: %2")
        .arg(file, QString::fromStdString(problem.detail));
}

// Where the recording is and how long it lasts: with tenths of a second for
// one shorter than a minute, whose seconds alone say little (00:00.6 /
// 00:01.5); 00:00 / 00:00 until a recording is loaded.
QString positionText(qint64 position, qint64 duration)
{
    // The duration alone picks the format for both halves, so they always match: 59,999 ms shows
    // tenths, while 60,000 ms and an unknown duration of 0 do not.
    constexpr qint64 kMinute = 60'000;
    const auto text = duration > 0 && duration < kMinute ? durationTextInTenths : durationText;
    return text(calls::milliseconds(position)) + QStringLiteral(" / ") +
           text(calls::milliseconds(duration));
}

} // namespace

RecordingPlayer::RecordingPlayer(std::filesystem::path store, std::filesystem::path recordings,
                                 QWidget *parent)
    : QWidget(parent), store_(std::move(store)), recordings_(std::move(recordings)),
      player_(new QMediaPlayer(this)), output_(new QAudioOutput(this)),
      playButton_(new QPushButton(this)), position_(new QSlider(Qt::Horizontal, this)),
      time_(new QLabel(this)), message_(new QLabel(this))
{
    player_->setAudioOutput(output_);
    playButton_->setObjectName(QStringLiteral("playButton"));
    position_->setObjectName(QStringLiteral("position"));
    position_->setAccessibleName(QStringLiteral("Posição na gravação"));
    time_->setObjectName(QStringLiteral("time"));
    message_->setObjectName(QStringLiteral("message"));
    // Messages carry file paths and error texts; left to detect the format itself, the label could
    // take characters in them for markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    // Arrows move a second, Page Up and Down ten.
    position_->setSingleStep(1000);
    position_->setPageStep(10'000);

    auto *controls = new QHBoxLayout;
    controls->addWidget(playButton_);
    controls->addWidget(position_, 1);
    controls->addWidget(time_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(controls);
    layout->addWidget(message_);

    connect(playButton_, &QPushButton::clicked, this, &RecordingPlayer::togglePlayback);
    // Keys, clicks and drags all arrive here as a value change. The comparison spares a seek to
    // where the player already is.
    connect(position_, &QSlider::valueChanged, this, [this](int value) {
        if (value != player_->position())
            player_->setPosition(value);
    });
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        // The slider counts in milliseconds, as the player does, so its values need no conversion;
        // an int holds about 24 days of them.
        position_->setRange(0, static_cast<int>(duration));
        showPosition(player_->position());
    });
    connect(player_, &QMediaPlayer::positionChanged, this, &RecordingPlayer::showPosition);
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &RecordingPlayer::showState);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                // Reaching the end is told apart from a stop: the stop in setCall does not emit
                // playedToEnd.
                if (status == QMediaPlayer::EndOfMedia)
                    emit playedToEnd();
            });
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &reason) {
                tell(QStringLiteral("Não foi possível tocar a gravação: %1").arg(reason));
            });
    // Starts with no call: controls disabled, both times at zero and the message hidden.
    setCall(std::nullopt);
}

// Calls are compared by id only, and the early return leaves call_ untouched, so a hash that play
// fetched from the store is kept. An empty optional always goes through the full reset.
void RecordingPlayer::setCall(const std::optional<calls::StoredCall> &call)
{
    // The list moves its rows as calls arrive: the same call goes on playing.
    if (call && call_ && call->id == call_->id)
        return;
    // Stopping comes first so that no paused state outlives the change of call: togglePlayback
    // would then resume instead of going through play and its check.
    player_->stop();
    player_->setSource({});
    call_ = call;
    position_->setRange(0, 0);
    showPosition(0);
    showState();
    if (!call_ || call_->call.recording.empty())
        tell(call_ ? QStringLiteral("Chamada sem gravação.") : QString());
    else if (call_->recordingRemoved)
        tell(QStringLiteral("A gravação foi removida pela retenção em %1.")
                 .arg(localTimeText(*call_->recordingRemoved)));
    else
        tell({});
    // play and readHashKeptSince dereference call_ without testing it; they rely on the button
    // being enabled only when this holds.
    const bool playable = call_ && !call_->call.recording.empty() && !call_->recordingRemoved;
    playButton_->setEnabled(playable);
    position_->setEnabled(playable);
}

void RecordingPlayer::togglePlayback()
{
    if (!playButton_->isEnabled())
        return;
    // Resuming from a pause goes straight to the player and keeps the position, whereas play would
    // rewind to the start.
    switch (player_->playbackState()) {
    case QMediaPlayer::PlayingState:
        player_->pause();
        break;
    case QMediaPlayer::PausedState:
        player_->play();
        break;
    case QMediaPlayer::StoppedState:
        play();
        break;
    }
}

void RecordingPlayer::play()
{
    if (!playButton_->isEnabled())
        return;
    // The store is asked only while the hash is unknown; once found it stays in call_ for later
    // plays.
    if (call_->recordingSha256.empty())
        readHashKeptSince();
    const calls::StoredRecording recording{call_->id, call_->call.recording,
                                           call_->recordingSha256};
    // The check comes before setSource, so a recording with a problem is not loaded here. The stop
    // is for a call to play while something is still sounding.
    if (const auto check = calls::checkRecording(recording, recordings_); check.problem) {
        player_->stop();
        tell(problemText(*check.problem));
        return;
    }
    tell({});
    const std::filesystem::path file = recordings_ / call_->call.recording;
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    player_->setPosition(0);
    player_->play();
}

// A call listed before its recording closed has no hash in the list; the
// store has it once the recording closed. Without the store the recording is
// checked as the list knows it: a recording still being written has no hash.
void RecordingPlayer::readHashKeptSince()
{
    try {
        // The store is opened for this one lookup. If it does not know the call, the hash stays
        // empty and play goes on.
        const calls::CallStore store(store_, calls::CallStore::OpenMode::ReadOnly);
        if (const auto stored = store.call(call_->id))
            call_->recordingSha256 = stored->recordingSha256;
    } catch (const calls::StoreError &) {
    }
}

QString RecordingPlayer::message() const
{
    return message_->text();
}

void RecordingPlayer::showPosition(qint64 position)
{
    // While the user holds the handle, playback must not pull it away; the time label goes on
    // following the player.
    if (!position_->isSliderDown()) {
        // Without the blocker, setValue would reach the valueChanged handler, which could seek
        // back: with the player already at 5,040 ms, a late report of 5,000 would make it repeat
        // 40 ms.
        const QSignalBlocker quiet(position_);
        position_->setValue(static_cast<int>(position));
    }
    time_->setText(positionText(position, player_->duration()));
}

void RecordingPlayer::showState()
{
    // Paused and stopped look the same on the button, since a click starts sound in both.
    const bool playing = player_->playbackState() == QMediaPlayer::PlayingState;
    playButton_->setText(playing ? QStringLiteral("&Pausar") : QStringLiteral("&Tocar"));
}

void RecordingPlayer::tell(const QString &message)
{
    message_->setText(message);
    // An empty message hides the label, so it takes no room in the layout.
    message_->setVisible(!message.isEmpty());
}
