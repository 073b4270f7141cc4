// SPDX-License-Identifier: Apache-2.0
#include "applicationerror.h"

#include <QApplication>
#include <QMessageBox>

ApplicationError ApplicationError::notAValidInteger(const std::string &text)
{
    return ApplicationError("'" + text + "' is not a valid integer value");
}

ApplicationError ApplicationError::cannotCreateFile(const std::filesystem::path &file,
                                                    const std::string &reason)
{
    // The reason follows as a sentence of its own; a full stop it lacks is added when the box is
    // set up.
    return ApplicationError("Cannot create file \"" + file.string() + "\". " + reason);
}

ApplicationError ApplicationError::cannotWriteFile(const std::filesystem::path &file,
                                                   const std::string &reason)
{
    return ApplicationError("Cannot write file \"" + file.string() + "\". " + reason);
}

namespace {

void setUpErrorBox(QMessageBox &box, const std::string &message)
{
    QString text = QString::fromStdString(message);
    // A message that already ends in a full stop keeps just that one; an empty message becomes a
    // lone full stop.
    if (!text.endsWith(u'.'))
        text += u'.';
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(QApplication::applicationName());
    // Error texts carry outside text (a filter, a path, a library's message):
    // never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
}

} // namespace

void showApplicationError(const std::string &message)
{
    QMessageBox box(QApplication::activeWindow());
    setUpErrorBox(box, message);
    // Runs an event loop of its own until the box is answered, so timers and other events are
    // still handled before this returns.
    box.exec();
}

QMessageBox *openApplicationError(const std::string &message, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    setUpErrorBox(*box, message);
    // The box outlives this call and is freed on closing, so the returned pointer must not be used
    // after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Set before show(), since Qt ignores a change of modality on a visible window.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    return box;
}
