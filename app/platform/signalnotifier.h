// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>

class QObject;

// The operating system's requests to end the program, delivered as calls on
// the event loop's thread. The rest of the program uses only this interface;
// signalnotifier.cpp is its POSIX version (SIGTERM, SIGINT and SIGHUP: a
// closed terminal asks too).
namespace platform {

// Calls onRequest, in the context's thread, each time the process is asked to
// end; stops when the context is destroyed. Does nothing when the system
// cannot deliver the requests.
void notifyTerminationRequests(QObject *context, std::function<void()> onRequest);

} // namespace platform
