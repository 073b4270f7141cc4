#pragma once

class QWidget;

// Treats SIGTERM and SIGINT as a request to close the window, so that the
// close guard decides, as it does for the close button.
void closeOnTerminationSignals(QWidget *window);
