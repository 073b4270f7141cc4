// SPDX-License-Identifier: Apache-2.0
#include "servicesignals.h"

#include <csignal>

namespace e1decode {

namespace {
volatile std::sig_atomic_t stopAsked = 0;
volatile std::sig_atomic_t reopenAsked = 0;

extern "C" void askStop(int)
{
    stopAsked = 1;
}

extern "C" void askReopen(int)
{
    reopenAsked = 1;
}

void install(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    // Reads and writes in progress go on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}
} // namespace

void handleServiceSignals()
{
    install(SIGINT, askStop);
    install(SIGTERM, askStop);
    install(SIGHUP, askReopen);
}

bool stopRequested()
{
    return stopAsked != 0;
}

bool takeReopenRequest()
{
    if (reopenAsked == 0)
        return false;
    reopenAsked = 0;
    return true;
}

} // namespace e1decode
