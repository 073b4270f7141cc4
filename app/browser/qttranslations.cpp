// SPDX-License-Identifier: Apache-2.0
#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// Loads Qt's Brazilian Portuguese texts into a translator that belongs to the application and
// installs it, returning an empty string on success and a message naming the searched folder
// otherwise.
QString installQtTranslations(QCoreApplication &application)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(&application);
    // qt_pt_BR gathers Qt's modules: its widgets, its multimedia.
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qt"),
                          QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        // The application is already its parent, so a translator that failed would otherwise stay
        // in memory until the application ends.
        delete translator;
        return QStringLiteral("As traduções do Qt para o português não foram encontradas em %1 "
                              "(pacote qt6-translations-l10n): os diálogos do Qt ficam em inglês.")
            .arg(folder);
    }
    return {};
}
