#include "runcommand.h"

#include "centre/centreparams.h"
#include "common/platform/stoprequests.h"
#include "common/report/database.h"
#include "common/report/messagepresenter.h"
#include "common/report/referencedata.h"
#include "common/report/startup.h"
#include "common/report/sysparams.h"
#include "common/text/clock.h"
#include "marc/marcdatabase.h"
#include "runrecord.h"
#include "runsummary.h"
#include "sync/cataloguetexts.h"
#include "sync/retrylist.h"
#include "sync/savedsettings.h"
#include "sync/syncrun.h"
#include "terminalprogress.h"

#include <QElapsedTimer>
#include <QThread>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Ctrl-C, a termination signal or closing the console asks the run to stop at its next step.
class ConsolePacing : public RunPacing
{
public:
    ConsolePacing() { platform::catchStopRequests(); }
    void pause(std::chrono::milliseconds duration) override
    {
        QThread::msleep(quint64(duration.count()));
    }
    bool stopRequested() const override { return platform::stopRequested(); }
};

RunSettings settingsFor(const HeadlessOptions &options, const SavedSettings &saved)
{
    RunSettings settings;
    settings.unattended = true; // no questions and no dialogs
    settings.includeCancelled = options.includeCancelled.value_or(saved.GOut != 0);
    settings.library = options.library.value_or(QString()).trimmed();
    settings.lastSync = options.since.value_or(saved.GAutoLast);
    settings.lastSyncOverridden = options.since.has_value();
    settings.singleReader = options.reader;
    settings.dryRun = options.dryRun;
    return settings;
}

// Starts the library as the window does; false (reported) when it cannot.
bool startLibrary(LibContext &lib, MarcContext &marc)
{
    return LIB_StartUp(lib, [&marc](LibContext &l) { return loadMarcIndexParameters(l, marc); });
}

// Saves the new last-synchronisation date when the run moved it; why it could not, else "".
QString saveLastSync(const RunOutcome &outcome, QSettings &store)
{
    QString why;
    if (outcome.lastSyncMoved && !SavedSettings::saveLastSync(store, outcome.lastSync, &why))
        return why + u"，最后同步时间未保存"_s;
    return {};
}

// The exit code of a run that got under way; why it is not 0 goes to problems.
int exitCodeOf(const RunOutcome &outcome, const LibContext &lib, QStringList &problems)
{
    switch (outcome.status) {
    case RunOutcome::SelectionFailed:
        problems.append(u"读者选择失败："_s + lib.gErr.ErrDesc);
        return ExitCode::SelectionFailed;
    case RunOutcome::Locked:
        problems.append(outcome.lockedBy + u"，本次未运行"_s);
        return ExitCode::Locked;
    case RunOutcome::Cancelled:
    case RunOutcome::CentreDown:
    case RunOutcome::Completed:
    case RunOutcome::Declined:
        break;
    }
    if (!outcome.databaseLockProblem.isEmpty())
        problems.append(outcome.databaseLockProblem);
    if (outcome.retryListWritesFailed > 0)
        problems.append(u"重试名单写入失败 %1 次，首次："_s.arg(outcome.retryListWritesFailed) +
                        outcome.retryListProblem);
    if (!outcome.logProblem.isEmpty())
        problems.append(outcome.logProblem);
    if (outcome.status == RunOutcome::Cancelled) {
        problems.prepend(u"运行已中止"_s);
        return ExitCode::Cancelled;
    }
    if (outcome.status == RunOutcome::CentreDown) {
        problems.prepend(u"中心连续无应答，运行提前结束："_s + outcome.centreDown);
        return ExitCode::CentreDown;
    }
    return outcome.databaseWriteFailed()   ? ExitCode::DatabaseWriteFailed
           : !outcome.logProblem.isEmpty() ? ExitCode::WriteFailed
           : outcome.failedReaders > 0     ? ExitCode::ReadersFailed
                                           : ExitCode::Completed;
}

// A write of the run's own files that failed turns an ending without failures of the library
// database into a write failure.
int withWriteFailure(int exitCode)
{
    return exitCode == ExitCode::Completed || exitCode == ExitCode::ReadersFailed
               ? ExitCode::WriteFailed
               : exitCode;
}

QString localNow(const Clock &clock)
{
    return clock.now().toString(u"yyyy-MM-dd hh:mm:ss"_s);
}

// The closing summary: as JSON after every run with --json, else for people after a run that
// got under way (past the start, the lock and the reader selection).
void report(const HeadlessOptions &options, const RunSummary &summary, QTextStream &out)
{
    const RunOutcome::Status status = summary.outcome.status;
    if (options.json)
        out << QString::fromUtf8(jsonSummary(summary));
    else if (status == RunOutcome::Completed || status == RunOutcome::Cancelled ||
             status == RunOutcome::CentreDown)
        printSummary(out, summary);
}

TerminalProgress::Output progressOutput(const HeadlessOptions &options,
                                        const RunSurroundings &surroundings)
{
    if (options.json)
        return TerminalProgress::Output::None;
    return surroundings.progressBar ? TerminalProgress::Output::Bar
                                    : TerminalProgress::Output::Lines;
}

} // namespace

RunCommand::RunCommand(const HeadlessOptions &options, const RunSurroundings &surroundings)
    : m_options(options), m_surroundings(surroundings)
{}

// A run that could not start: the JSON summary and the run's record say so too.
int RunCommand::notStarted(int exitCode, RunSummary &summary, QTextStream &out,
                           QTextStream &err) const
{
    summary.exitCode = exitCode;
    return ended(summary, out, err);
}

// Keeps the run's record (not for a dry run, which changes nothing), says on standard error
// why the run did not end with 0, prints the closing summary and gives the exit code.
int RunCommand::ended(RunSummary &summary, QTextStream &out, QTextStream &err) const
{
    summary.dryRun = m_options.dryRun;
    QString recordProblem;
    if (!m_options.dryRun &&
        !saveRunRecord(runRecordFile(m_surroundings.store), summary, &recordProblem)) {
        summary.problems.append(recordProblem);
        summary.exitCode = withWriteFailure(summary.exitCode);
    }
    for (const QString &problem : std::as_const(summary.problems))
        err << u"cardsync: "_s << problem << Qt::endl;
    report(m_options, summary, out);
    return summary.exitCode;
}

int RunCommand::execute(QTextStream &out, QTextStream &err)
{
    QElapsedTimer started;
    started.start();
    HeadlessPresenter presenter(&err);
    Clock clock;
    RunSummary summary;
    summary.startedAt = localNow(clock);
    const auto stopClock = [&] {
        summary.elapsedMs = started.elapsed();
        summary.endedAt = localNow(clock);
    };
    LibContext lib(presenter, clock);
    lib.configFile = m_options.configFile;
    MarcContext marc;
    if (!startLibrary(lib, marc)) {
        stopClock();
        summary.problems.append(u"启动失败"_s);
        return notStarted(ExitCode::StartUpFailed, summary, out, err);
    }

    const CentreParams params = loadCentreParams(lib);
    if (!params.readerTypeValid) {
        stopClock();
        summary.problems.append(u"通用证读者类型参数不是数字："_s +
                                GetSysPara(lib, SysPara::CardReaderType).toString());
        return notStarted(ExitCode::StartUpFailed, summary, out, err);
    }

    QSettings &store = m_surroundings.store;
    const SavedSettings saved = SavedSettings::load(store);
    RunSettings settings = settingsFor(m_options, saved);
    // The pace: --pause-ms, else the configuration's (which says why it kept a default).
    const LibConfig &config = *lib.config;
    for (const QString &complaint : {m_options.pauseMs ? QString() : config.pauseComplaint,
                                     config.maxCentreFailuresComplaint}) {
        if (!complaint.isEmpty())
            err << complaint << Qt::endl;
    }
    settings.pause =
        m_options.pauseMs ? pauseSetting(*m_options.pauseMs).value_or(config.pause) : config.pause;
    settings.maxCentreFailures = config.maxCentreFailures;
    TransferChannel channel;
    channel.setCaFile(lib.config->caFile);
    CatalogueTexts texts(lib, marc);
    TerminalProgress progress(out, progressOutput(m_options, m_surroundings));
    std::optional<ConsolePacing> console;
    RunPacing &pacing = m_surroundings.pacing ? *m_surroundings.pacing : console.emplace();
    SyncRun run(lib, params, channel, texts, progress, pacing);
    summary.outcome = run.run(settings);
    progress.endBar();
    summary.exitCode = exitCodeOf(summary.outcome, lib, summary.problems);
    if (const QString why = saveLastSync(summary.outcome, store); !why.isEmpty()) {
        summary.problems.append(why);
        summary.exitCode = withWriteFailure(summary.exitCode);
    }
    summary.sharedDate = saved.GAutoLast;
    stopClock();
    summary.elapsedMs = progress.elapsedMs();
    summary.planned = progress.plannedLines();
    return ended(summary, out, err);
}

int RetryListCommand::execute(QTextStream &out, QTextStream &err)
{
    HeadlessPresenter presenter(&err);
    Clock clock;
    LibContext lib(presenter, clock);
    lib.configFile = m_configFile;
    MarcContext marc;
    if (!startLibrary(lib, marc))
        return ExitCode::StartUpFailed;
    RetryList list(lib);
    const int size = list.available() ? list.size() : -1;
    out << u"重试名单读者数："_s << retryListText(size) << Qt::endl;
    return ExitCode::Completed;
}
