#include "modalboxes.h"

#include <QApplication>
#include <QMessageBox>

ModalBoxes::ModalBoxes()
{
    poll_.setInterval(1);
    connect(&poll_, &QTimer::timeout, this, &ModalBoxes::closeActiveBox);
    poll_.start();
}

QStringList ModalBoxes::texts() const
{
    QStringList texts;
    for (const Box &box : seen_)
        texts << box.text;
    return texts;
}

void ModalBoxes::closeActiveBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return;
    seen_.append(
        {box->windowTitle(), box->text(), static_cast<int>(box->icon()), box->textFormat()});
    box->done(QMessageBox::Ok);
}
