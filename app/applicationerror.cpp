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
    return ApplicationError("Cannot create file \"" + file.string() + "\". " + reason);
}

ApplicationError ApplicationError::cannotWriteFile(const std::filesystem::path &file,
                                                   const std::string &reason)
{
    return ApplicationError("Cannot write file \"" + file.string() + "\". " + reason);
}

void showApplicationError(const std::string &message)
{
    QString text = QString::fromStdString(message);
    if (!text.endsWith(u'.'))
        text += u'.';
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    // Error texts carry outside text (a filter, a path, a library's message):
    // never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
