/*
 * The handler only sets a sig_atomic_t flag, which stopRequested reads; SIGINT and SIGTERM both
 * set it.
 */
#include "stoprequests.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void requestStop(int)
{
    stopSignal = 1;
}

} // namespace

void platform::catchStopRequests()
{
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
}

bool platform::stopRequested()
{
    return stopSignal != 0;
}
