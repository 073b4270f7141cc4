#include "modalboxes.h"

#include <QApplication>
#include <QMessageBox>

ModalBoxes::ModalBoxes()
{
    m_poll.setInterval(1);
    connect(&m_poll, &QTimer::timeout, this, &ModalBoxes::closeActiveBox);
    m_poll.start();
}

QStringList ModalBoxes::texts() const
{
    QStringList texts;
    for (const Box &box : m_seen)
        texts << box.text;
    return texts;
}

void ModalBoxes::closeActiveBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return;
    m_seen.append({box->windowTitle(), box->text(), static_cast<int>(box->icon())});
    box->done(QMessageBox::Ok);
}
