// SPDX-License-Identifier: Apache-2.0
#pragma once

class TForm1Cls;

// Hands the system's requests to end the program (SIGTERM, SIGINT and SIGHUP,
// see platform/signalnotifier.h) to the window, whose close guard decides
// as it does for the close button, until a request is repeated.
void handleTerminationSignals(TForm1Cls &window);
