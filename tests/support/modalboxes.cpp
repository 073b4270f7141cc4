// SPDX-License-Identifier: Apache-2.0
#include "modalboxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Hidden boxes are left out: a closed one can still exist as a top-level widget and would be
// recorded again.
QList<QMessageBox *> openBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

} // namespace

ModalBoxes::ModalBoxes()
{
    // The timer also fires inside a box's own event loop, which is what lets a box that blocks its
    // caller be closed.
    poll_.setInterval(1);
    connect(&poll_, &QTimer::timeout, this, &ModalBoxes::closeActiveBox);
    poll_.start();
}

const QList<ModalBoxes::Box> &ModalBoxes::seen()
{
    closeOpenBoxes();
    return seen_;
}

QStringList ModalBoxes::texts()
{
    QStringList texts;
    for (const Box &box : seen())
        texts << box.text;
    return texts;
}

QStringList ModalBoxes::openTexts() const
{
    QStringList texts;
    for (const QMessageBox *box : openBoxes())
        texts << box->text();
    return texts;
}

void ModalBoxes::closeActiveBox()
{
    // Only the active modal box is closed on a tick; one beneath it waits for a later tick.
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return;
    seen_.append(
        {box->windowTitle(), box->text(), static_cast<int>(box->icon()), box->textFormat()});
    // Ends the box as if OK was pressed, whichever buttons it has.
    box->done(QMessageBox::Ok);
}

void ModalBoxes::closeOpenBoxes()
{
    for (QMessageBox *box : openBoxes()) {
        seen_.append(
            {box->windowTitle(), box->text(), static_cast<int>(box->icon()), box->textFormat()});
        box->done(QMessageBox::Ok);
    }
}
