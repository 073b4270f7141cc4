#include "form1.h"
#include "terminationsignals.h"

#include <QApplication>

#include <clocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Log times follow the user's regional time format.
    std::setlocale(LC_TIME, "");

    TForm1Cls Form1Cls(Host::system());
    handleTerminationSignals(Form1Cls);
    Form1Cls.show();
    return QApplication::exec();
}
