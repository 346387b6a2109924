/*
 * Forwards presenter calls to a target presenter on the context object's thread. show blocks the
 * caller until that thread returns the answer, while beep and setBusy are queued without waiting.
 * All three do nothing once the context object is gone, and show then answers 2.
 */
#include "forwardingpresenter.h"

#include <QThread>

ForwardingPresenter::ForwardingPresenter(MessagePresenter &target, QObject *context)
    : m_target(target), m_context(context), m_interactive(target.isInteractive())
{}

int ForwardingPresenter::show(const MsgBoxRequest &request)
{
    int answer = 2;
    QObject *context = m_context.data();
    if (!context)
        return answer;
    // On the context's own thread the call is made directly, since a blocking queued call to the
    // current thread would deadlock.
    if (context->thread() == QThread::currentThread())
        return m_target.show(request);
    QMetaObject::invokeMethod(
        context, [this, &request, &answer] { answer = m_target.show(request); },
        Qt::BlockingQueuedConnection);
    return answer;
}

void ForwardingPresenter::beep()
{
    if (QObject *context = m_context.data())
        QMetaObject::invokeMethod(
            context, [target = &m_target] { target->beep(); }, Qt::QueuedConnection);
}

void ForwardingPresenter::setBusy(bool busy)
{
    if (QObject *context = m_context.data())
        QMetaObject::invokeMethod(
            context, [target = &m_target, busy] { target->setBusy(busy); }, Qt::QueuedConnection);
}
