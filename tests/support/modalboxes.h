#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>

// Closes every modal message box that opens while it lives, recording each
// box's title and text, so tests can check what the user would have seen.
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

    const QList<Box> &seen() const { return seen_; }
    QStringList texts() const;

private:
    void closeActiveBox();

    QTimer poll_;
    QList<Box> seen_;
};
