#pragma once

class QWidget;

// Treats the system's requests to end the program (SIGTERM and SIGINT, see
// platform/signalnotifier.h) as a request to close the window, so that the
// close guard decides, as it does for the close button.
void closeOnTerminationSignals(QWidget *window);
