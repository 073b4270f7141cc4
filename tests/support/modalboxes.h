// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>

// Closes every modal message box that opens while it lives, recording each
// box's title and text, so tests can check what the user would have seen.
// A box that waits in its own event loop is closed from a timer; one shown
// without waiting is closed at the latest when the boxes are looked at.
class ModalBoxes final : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString title;
        QString text;
        int icon;
        Qt::TextFormat format;
    };

    ModalBoxes();

    // Every box seen so far, the ones still open included (they are closed).
    const QList<Box> &seen();
    QStringList texts();
    // The texts of the message boxes open now, left open.
    QStringList openTexts() const;

private:
    void closeActiveBox();
    void closeOpenBoxes();

    QTimer poll_;
    QList<Box> seen_;
};
