#pragma once

#include "centre/centreparams.h"
#include "centre/transferchannel.h"
#include "common/report/libcontext.h"
#include "marc/marccontext.h"
#include "syncrun.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

// Runs one synchronisation at a time on a thread of its own, so that the window answers at
// every moment of a run. The run works on a database session of its own, opened on that
// thread, and on the window's transfer channel, which nothing else uses while a run is on.
// Its progress reaches the window as queued calls, its questions and messages are shown by
// the window's presenter (the run waits for the answer), and a stop request is honoured
// within a fraction of a second, also during a pause or a centre request.
class RunWorker : public QObject
{
    Q_OBJECT

public:
    // progress and lib.presenter are used on the thread of context (the window's).
    RunWorker(const LibContext &lib, const MarcContext &marc, TransferChannel &channel,
              ProgressSink &progress, QObject *context);
    // Asks a run still on to stop and waits for it, letting the window answer its questions.
    ~RunWorker() override;

    // Starts a run; false when one is still on.
    bool start(const CentreParams &params, const RunSettings &settings);
    void requestStop() { m_stop = true; }
    bool isRunning() const { return m_thread != nullptr; }
    bool stopRequested() const { return m_stop; }

signals:
    // The run has ended (also when it was declined or could not select its readers).
    void finished(const RunOutcome &outcome);

private:
    void runOnThread(const CentreParams &params, const RunSettings &settings);
    void ended(const RunOutcome &outcome);

    const LibContext &m_lib;
    const MarcContext &m_marc;
    TransferChannel &m_channel;
    ProgressSink &m_progress;
    QObject *m_context;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop = false;
};
