// SPDX-License-Identifier: Apache-2.0
#include "browser/qttranslations.h"
#include "commandline.h"
#include "form1.h"
#include "terminationsignals.h"

#include <QApplication>

#include <clocale>
#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Answered before the application starts, so that it needs no display.
    if (const auto answer = commandLineAnswer(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    // A write to a pipe or a connection whose other end has gone (the
    // archive hung up on an upload) fails with EPIPE, which the writer
    // reports, rather than ending the window.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    if (const QString problem = installQtTranslations(app); !problem.isEmpty())
        std::fprintf(stderr, "e1logger: %s\n", problem.toLocal8Bit().constData());
    // Log times follow the user's regional time format.
    std::setlocale(LC_TIME, "");

    TForm1Cls Form1Cls(Host::system());
    handleTerminationSignals(Form1Cls);
    Form1Cls.show();
    return QApplication::exec();
}
