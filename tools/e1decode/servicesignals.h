// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace e1decode {

// What a user or a service manager asks of a followed capture by signal:
// SIGINT (Ctrl+C) and SIGTERM end the following, so that the calls still
// open are reported and their recordings finished; SIGHUP asks for the
// output files to be opened anew, as a log rotation does.
void handleServiceSignals();

// Whether an end was asked for.
bool stopRequested();

// Whether new output files were asked for since the last look: a request is
// taken once, and several before a look count as one.
bool takeReopenRequest();

} // namespace e1decode
