#include "form1.h"

#include <QApplication>

#include <clocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Log times follow the user's regional time format.
    std::setlocale(LC_TIME, "");

    TForm1Cls Form1Cls(Host::system());
    Form1Cls.show();
    return QApplication::exec();
}
