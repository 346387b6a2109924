/*
 * Runs askCentre on a QThread over a context copied for that thread, then queues the answer back
 * to this object's thread. There the thread is joined, the copy is dropped and answered is
 * emitted.
 */
#include "centreasker.h"

CentreAsker::CentreAsker(QObject *parent) : QObject(parent) {}

CentreAsker::~CentreAsker()
{
    cancel();
    if (m_thread)
        m_thread->wait();
}

bool CentreAsker::start(const LibContext &lib, std::chrono::milliseconds deadline)
{
    if (m_thread)
        return false;
    m_cancel = false;
    m_lib = LIB_ContextForThread(lib, m_presenter);
    m_thread.reset(QThread::create([this, deadline] {
        const CentreAnswer answer = askCentre(*m_lib, deadline, [this] { return !m_cancel; });
        // Dropped when this object is gone by then.
        QMetaObject::invokeMethod(
            this, [this, answer] { ended(answer); }, Qt::QueuedConnection);
    }));
    m_thread->start();
    return true;
}

void CentreAsker::ended(const CentreAnswer &answer)
{
    // The worker queued this call as its last step, so this wait returns almost at once.
    m_thread->wait();
    m_thread.reset();
    m_lib.reset();
    emit answered(answer);
}
