/*
 * Gives the current local date and time through a now() that subclasses can override.
 */
#include "clock.h"

Clock::~Clock() = default;

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}
