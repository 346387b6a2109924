#include "runworker.h"

#include "cataloguetexts.h"
#include "common/report/forwardingpresenter.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// Passes a run's progress to a sink on another thread, in order, without waiting. The calls
// may arrive after this object is gone: they hold the sink itself, which lives as long as
// its thread's context object (calls to a context that is gone are dropped).
class QueuedProgress : public ProgressSink
{
public:
    QueuedProgress(ProgressSink &target, QObject *context) : m_target(target), m_context(context) {}

    void setRunning(bool running) override
    {
        post([target = &m_target, running] { target->setRunning(running); });
    }
    void setCaption(const QString &caption) override
    {
        post([target = &m_target, caption] { target->setCaption(caption); });
    }
    void setStartTime(const QString &time) override
    {
        post([target = &m_target, time] { target->setStartTime(time); });
    }
    void setFileName(const QString &text) override
    {
        post([target = &m_target, text] { target->setFileName(text); });
    }
    void setStat(const QString &text) override
    {
        post([target = &m_target, text] { target->setStat(text); });
    }
    void readerDone(const QString &nowTime, const RunCounters &counters, int done,
                    int total) override
    {
        post([target = &m_target, nowTime, counters, done, total] {
            target->readerDone(nowTime, counters, done, total);
        });
    }
    void planned(const QString &line) override
    {
        post([target = &m_target, line] { target->planned(line); });
    }
    void setLastSync(const QString &date) override
    {
        post([target = &m_target, date] { target->setLastSync(date); });
    }

private:
    template <typename Call>
    void post(Call call)
    {
        if (QObject *context = m_context.data())
            QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
    }

    ProgressSink &m_target;
    QPointer<QObject> m_context;
};

// The pace of a run on its own thread: pauses cut short by a stop request.
class WorkerPacing : public RunPacing
{
public:
    explicit WorkerPacing(const std::atomic<bool> &stop) : m_stop(stop) {}

    void pause(std::chrono::milliseconds duration) override
    {
        constexpr std::chrono::milliseconds Slice{50};
        for (auto left = duration; left.count() > 0 && !m_stop; left -= Slice)
            QThread::msleep(quint64(std::min(left, Slice).count()));
    }
    bool stopRequested() const override { return m_stop; }

private:
    const std::atomic<bool> &m_stop;
};

} // namespace

RunWorker::RunWorker(const LibContext &lib, const MarcContext &marc, TransferChannel &channel,
                     ProgressSink &progress, QObject *context)
    : m_lib(lib), m_marc(marc), m_channel(channel), m_progress(progress), m_context(context)
{
    qRegisterMetaType<RunOutcome>();
}

RunWorker::~RunWorker()
{
    if (!m_thread)
        return;
    disconnect(this, &RunWorker::finished, nullptr, nullptr);
    m_stop = true;
    // The run may wait on a question shown by this thread: keep answering until it ends.
    while (m_thread && !m_thread->wait(10))
        QCoreApplication::processEvents();
    if (m_thread)
        m_thread->wait();
}

bool RunWorker::start(const CentreParams &params, const RunSettings &settings)
{
    if (m_thread)
        return false;
    m_stop = false;
    m_thread.reset(QThread::create([this, params, settings] { runOnThread(params, settings); }));
    m_thread->start();
    return true;
}

void RunWorker::runOnThread(const CentreParams &params, const RunSettings &settings)
{
    ForwardingPresenter presenter(m_lib.presenter, m_context);
    const std::unique_ptr<LibContext> lib = LIB_ContextForThread(m_lib, presenter);
    CatalogueTexts texts(*lib, m_marc);
    QueuedProgress progress(m_progress, m_context);
    WorkerPacing pacing(m_stop);
    SyncRun run(*lib, params, m_channel, texts, progress, pacing);
    const RunOutcome outcome = run.run(settings);
    QMetaObject::invokeMethod(
        this, [this, outcome] { ended(outcome); }, Qt::QueuedConnection);
}

void RunWorker::ended(const RunOutcome &outcome)
{
    m_thread->wait();
    m_thread.reset();
    emit finished(outcome);
}
