/*
 * Paces a run through the Qt event loop: yield handles all pending events, while pause and
 * whileWaiting handle every event except user input.
 */
#include "windowpacing.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

void WindowPacing::yield()
{
    QCoreApplication::processEvents();
}

void WindowPacing::pause(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void WindowPacing::whileWaiting()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
