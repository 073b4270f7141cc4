#include "terminationsignals.h"

#include "platform/signalnotifier.h"

#include <QWidget>

void closeOnTerminationSignals(QWidget *window)
{
    platform::notifyTerminationRequests(window, [window] { window->close(); });
}
