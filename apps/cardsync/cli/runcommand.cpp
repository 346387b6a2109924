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

// Says on standard error why a run ended short, saves the new last-synchronisation date,
// and gives the exit code.
int finishRun(const RunOutcome &outcome, const LibContext &lib, QSettings &store, QTextStream &err)
{
    switch (outcome.status) {
    case RunOutcome::SelectionFailed:
        err << u"读者选择失败："_s << lib.gErr.ErrDesc << Qt::endl;
        return ExitCode::SelectionFailed;
    case RunOutcome::Cancelled:
        err << u"运行已中止"_s << Qt::endl;
        return ExitCode::Cancelled;
    case RunOutcome::CentreDown:
        err << u"cardsync: 中心连续无应答，运行提前结束："_s << outcome.centreDown << Qt::endl;
        return ExitCode::CentreDown;
    case RunOutcome::Locked:
        err << u"cardsync: "_s << outcome.lockedBy << u"，本次未运行"_s << Qt::endl;
        return ExitCode::Locked;
    case RunOutcome::Completed:
    case RunOutcome::Declined:
        break;
    }
    QString settingsProblem;
    if (outcome.lastSyncMoved &&
        !SavedSettings::saveLastSync(store, outcome.lastSync, &settingsProblem))
        err << u"cardsync: "_s << settingsProblem << u"，最后同步时间未保存"_s << Qt::endl;
    if (!outcome.logProblem.isEmpty())
        err << u"cardsync: "_s << outcome.logProblem << Qt::endl;
    if (!outcome.logProblem.isEmpty() || !settingsProblem.isEmpty())
        return ExitCode::WriteFailed;
    return outcome.failedReaders > 0 ? ExitCode::ReadersFailed : ExitCode::Completed;
}

// The closing summary: as JSON after every run with --json, else for people after a run that
// got under way.
void report(const HeadlessOptions &options, const RunSummary &summary, QTextStream &out)
{
    if (options.json)
        out << QString::fromUtf8(jsonSummary(summary));
    else if (summary.outcome.status != RunOutcome::SelectionFailed &&
             summary.outcome.status != RunOutcome::Locked)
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

// A run that could not start: the JSON summary says so too; the reason is on standard error.
int RunCommand::notStarted(int exitCode, qint64 elapsedMs, QTextStream &out) const
{
    RunSummary summary;
    summary.exitCode = exitCode;
    summary.dryRun = m_options.dryRun;
    summary.elapsedMs = elapsedMs;
    if (m_options.json)
        report(m_options, summary, out);
    return exitCode;
}

int RunCommand::execute(QTextStream &out, QTextStream &err)
{
    QElapsedTimer started;
    started.start();
    HeadlessPresenter presenter(&err);
    Clock clock;
    LibContext lib(presenter, clock);
    lib.configFile = m_options.configFile;
    MarcContext marc;
    if (!startLibrary(lib, marc))
        return notStarted(ExitCode::StartUpFailed, started.elapsed(), out);

    const CentreParams params = loadCentreParams(lib);
    if (!params.readerTypeValid) {
        err << u"通用证读者类型参数不是数字："_s
            << GetSysPara(lib, SysPara::CardReaderType).toString() << Qt::endl;
        return notStarted(ExitCode::StartUpFailed, started.elapsed(), out);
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
    RunSummary summary;
    summary.outcome = run.run(settings);
    progress.endBar();
    summary.exitCode = finishRun(summary.outcome, lib, store, err);
    summary.dryRun = m_options.dryRun;
    summary.sharedDate = saved.GAutoLast;
    summary.elapsedMs = progress.elapsedMs();
    summary.planned = progress.plannedLines();
    report(m_options, summary, out);
    return summary.exitCode;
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
