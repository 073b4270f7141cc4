#include "host.h"

#include "ambaro/control.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

Host Host::system()
{
    Host host;
    host.createControl = ambaro::createControl;
    host.now = [] { return std::chrono::system_clock::now(); };
    host.programFolder = QCoreApplication::applicationDirPath().toStdString();
    host.driveRoot = "/";
    host.openDocument = [](const std::filesystem::path &document) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(document.string())));
    };
    host.endProgram = [] { QCoreApplication::exit(0); };
    return host;
}
