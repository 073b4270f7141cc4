// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

class QMessageBox;
class QWidget;

// An error that ends the handler it is raised in. The application's default
// error handling shows its message; the program goes on.
class ApplicationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;

    static ApplicationError notAValidInteger(const std::string &text);
    static ApplicationError cannotCreateFile(const std::filesystem::path &file,
                                             const std::string &reason);
    static ApplicationError cannotWriteFile(const std::filesystem::path &file,
                                            const std::string &reason);
};

// The application's default error handling: shows the message, ended with a
// full stop, in a modal error box titled with the application's title.
void showApplicationError(const std::string &message);

// The same box, application-modal over the parent, but shown without waiting
// for the user, so that the caller goes on; it deletes itself once answered.
QMessageBox *openApplicationError(const std::string &message, QWidget *parent);

// Runs a handler's body; an error that escapes it is shown by the default
// error handling and goes no further, so no exception crosses Qt's code.
// Returns whether the body ran to its end.
template <typename Body> bool runHandler(Body &&body)
{
    try {
        body();
        return true;
    } catch (const std::exception &error) {
        showApplicationError(error.what());
    }
    return false;
}
