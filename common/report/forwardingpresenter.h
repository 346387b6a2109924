#pragma once

#include "messagepresenter.h"

#include <QObject>
#include <QPointer>

// Shows the messages of a worker thread through a presenter of the window's thread: a box is
// shown there and the worker waits for the answer; beeps and the busy pointer are passed on
// without waiting (those calls hold the target presenter, not this object, which may be gone
// by the time they arrive). When the window's object is gone, a box counts as answered with
// Cancel.
class ForwardingPresenter : public MessagePresenter
{
public:
    // target is used only on the thread of context.
    ForwardingPresenter(MessagePresenter &target, QObject *context);

    int show(const MsgBoxRequest &request) override;
    void beep() override;
    bool isInteractive() const override { return m_interactive; }
    void setBusy(bool busy) override;

private:
    MessagePresenter &m_target;
    QPointer<QObject> m_context;
    bool m_interactive;
};
