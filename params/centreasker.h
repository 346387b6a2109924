#pragma once

#include "centrecheck.h"
#include "common/report/libcontext.h"
#include "common/report/messagepresenter.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>

// Asks the centre for the self-test on a thread of its own, so that the window answers and
// can close while the centre takes its time. The look-up works on a copy of the library's
// loaded parameters and never touches its database session.
class CentreAsker : public QObject
{
    Q_OBJECT

public:
    explicit CentreAsker(QObject *parent = nullptr);
    // Abandons a look-up still under way and waits for its thread (a fraction of a second).
    ~CentreAsker() override;

    // Starts asking the centre the library's parameters name; false while a look-up is on.
    bool start(const LibContext &lib, std::chrono::milliseconds deadline);
    // Abandons the look-up under way; its answer then says it was stopped.
    void cancel() { m_cancel = true; }
    bool isAsking() const { return m_thread != nullptr; }

signals:
    // The look-up has ended (also when it was abandoned).
    void answered(const CentreAnswer &answer);

private:
    void ended(const CentreAnswer &answer);

    HeadlessPresenter m_presenter; // the look-up shows no messages
    std::unique_ptr<LibContext> m_lib;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancel = false;
};
