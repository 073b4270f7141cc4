// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

class QCoreApplication;

// Qt's own texts (the file dialog's "Procurar em", "Salvar" and "Cancelar", the
// standard buttons, the line edits' menus) in Brazilian Portuguese, as all of
// the program's, from the translations Debian's qt6-translations-l10n
// installs. Empty once they are in place; else what to tell the user, whose
// dialogs then speak English.
QString installQtTranslations(QCoreApplication &application);
