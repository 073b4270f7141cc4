// SPDX-License-Identifier: Apache-2.0
#include "terminationsignals.h"

#include "form1.h"
#include "platform/signalnotifier.h"

void handleTerminationSignals(TForm1Cls &window)
{
    platform::notifyTerminationRequests(&window, [&window] { window.terminationRequested(); });
}
