/*
 * Blocks SIGINT and SIGTERM in the calling thread, a mask that threads started later inherit, so a
 * request stays pending until sigwait takes it synchronously and no handler ever runs.
 */
#include "stopsignals.h"

#include <pthread.h>
#include <signal.h>

namespace {

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

void blockStopSignals()
{
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void waitForStopSignal()
{
    const sigset_t set = stopSignals();
    int received = 0;
    sigwait(&set, &received);
}
