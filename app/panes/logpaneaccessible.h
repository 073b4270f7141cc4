// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "logpane.h"

// Screen readers see a pane's text as its lines joined by '\n' and count
// characters from its start.
int textOffset(const LineStore &lines, LogPane::Position position);
LogPane::Position textPosition(const LineStore &lines, int offset);

// Gives every LogPane an accessible text interface; the first call installs
// it for the process, later calls do nothing.
void installLogPaneAccessibility();
