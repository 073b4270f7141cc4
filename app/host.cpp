// SPDX-License-Identifier: Apache-2.0
#include "host.h"

#include "ambaro/control.h"
#include "callstore/storelocation.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

Host Host::system()
{
    Host host;
    host.createControl = ambaro::createControl;
    host.now = [] { return std::chrono::system_clock::now(); };
    const std::filesystem::path executableFolder =
        QCoreApplication::applicationDirPath().toStdString();
    const auto readme = calls::readmeFile(executableFolder);
    host.programFolder = calls::chooseDataFolder(
        executableFolder, calls::dataBesideProgram(executableFolder), calls::processEnvironment);
    if (host.programFolder != executableFolder) {
        std::error_code ignored;
        std::filesystem::create_directories(host.programFolder, ignored);
    }
    host.settingsFile = calls::findSettingsFile(executableFolder, calls::processEnvironment);
    host.browserStateFile =
        std::filesystem::path(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString()) /
        "e1logger" / "chamadas.conf";
    if (const QString name = QSysInfo::machineHostName(); !name.isEmpty())
        host.hostName = name.toStdString();
    host.driveRoot = "/";
    // The window asks for Leiame.txt in its folder; an installed program
    // keeps it with the rest of its documentation.
    host.openDocument = [readmeAsked = host.programFolder / "Leiame.txt",
                         readme](const std::filesystem::path &document) {
        const auto &opened = document == readmeAsked ? readme : document;
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(opened.string())));
    };
    host.endProgram = [] { QCoreApplication::exit(0); };
    return host;
}
