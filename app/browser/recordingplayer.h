// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/storedcall.h"

#include <QWidget>

#include <filesystem>
#include <optional>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QPushButton;
class QSlider;

// Plays the recording of the call chosen in the browser: play and pause,
// where it is and how long it lasts. Before it plays, the file is checked
// against the SHA-256 the store keeps: a recording missing or changed is
// told, never played.
class RecordingPlayer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordingPlayer)

public:
    // `recordings` is the folder the calls' recording paths are relative to;
    // `store` the call store, read again for a hash the list did not have.
    RecordingPlayer(std::filesystem::path store, std::filesystem::path recordings,
                    QWidget *parent = nullptr);

    // The call whose recording the player offers; none stops it.
    void setCall(const std::optional<calls::StoredCall> &call);
    // Plays from the start, or pauses, or goes on where it paused.
    void togglePlayback();
    // Plays from the start.
    void play();
    // What the player tells instead of playing; empty while all is well.
    QString message() const;

signals:
    // The recording was heard to its end.
    void playedToEnd();

private:
    void readHashKeptSince();
    void showPosition(qint64 position);
    void showState();
    void tell(const QString &message);

    const std::filesystem::path store_;
    const std::filesystem::path recordings_;
    std::optional<calls::StoredCall> call_;
    QMediaPlayer *player_;
    QAudioOutput *output_;
    QPushButton *playButton_;
    QSlider *position_;
    QLabel *time_;
    QLabel *message_;
};
