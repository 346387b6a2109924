/*
 * Runs one unattended synchronisation from the command line and prints its summary, or prints only
 * the size of the retry list. runHeadless starts the library context with a headless presenter and
 * loads the centre parameters. It builds RunSettings from the command-line options over the saved
 * settings and the configuration's PAUSE_MS and MAX_CENTRE_FAILURES, then hands a transfer
 * channel, catalogue texts, terminal progress and signal-driven pacing to SyncRun. The outcome's
 * status chooses the messages and the exit code, and only a completed or declined run goes on to
 * save the moved last-synchronisation date. The signal handlers only set a flag, which the pacing
 * reads whenever the run checks for a stop.
 */
#include "headless.h"

#include "common/clock.h"
#include "common/database.h"
#include "common/messagepresenter.h"
#include "common/referencedata.h"
#include "common/startup.h"
#include "marc/marcdatabase.h"
#include "params/cardparams.h"
#include "sync/cataloguetexts.h"
#include "sync/retrylist.h"
#include "sync/savedsettings.h"
#include "sync/syncrun.h"
#include "terminalprogress.h"

#include <QCoreApplication>
#include <QThread>

#include <csignal>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Written from signal handlers, hence volatile sig_atomic_t. Nothing clears it, so once a signal
// arrives every later stop check in this process sees the request.
volatile std::sig_atomic_t stopSignal = 0;

// Only sets the flag, which is all the handler does. The int is the signal number and is ignored.
void requestStop(int)
{
    stopSignal = 1;
}

// Ctrl-C or a termination signal asks the run to stop at its next yield.
class ConsolePacing : public RunPacing
{
public:
    // The handlers are installed only when this object is built. A Ctrl-C before then gets the
    // default action and ends the process outright.
    ConsolePacing()
    {
        std::signal(SIGINT, requestStop);
        std::signal(SIGTERM, requestStop);
    }
    // Lets queued Qt events be handled while the run keeps this thread busy between readers.
    void yield() override { QCoreApplication::processEvents(); }
    void pause(std::chrono::milliseconds duration) override
    {
        // Sleeps the thread itself, so no events are handled during a pause.
        QThread::msleep(quint64(duration.count()));
    }
    bool stopRequested() const override { return stopSignal != 0; }
};

// The pause: --pause-ms, else PAUSE_MS of the configuration, else the default. A PAUSE_MS
// that is no pause is reported and the default kept (a slower pace is the safe side).
std::chrono::milliseconds pauseFor(const HeadlessOptions &options, const LibContext &lib,
                                   QTextStream &err)
{
    // An explicit --pause-ms wins over the configuration. An invalid one falls back to the default
    // with no message here, unlike PAUSE_MS below.
    if (options.pauseMs)
        return pauseSetting(*options.pauseMs).value_or(RunSettings().pause);
    // An empty PAUSE_MS counts as not set and takes the default without a message.
    if (lib.gPauseMs.isEmpty())
        return RunSettings().pause;
    const std::optional<std::chrono::milliseconds> pause = pauseSetting(lib.gPauseMs);
    if (!pause)
        err << u"配置文件中 PAUSE_MS 无效："_s << lib.gPauseMs
            << u"（应为 0 到 60000 的整数），按默认值 100 毫秒运行"_s << Qt::endl;
    return pause.value_or(RunSettings().pause);
}

// MAX_CENTRE_FAILURES of the configuration, else the default; a value that is no count is
// reported and the default kept.
int maxCentreFailuresFor(const LibContext &lib, QTextStream &err)
{
    // The default comes from a default-constructed RunSettings, so it stays in step with that
    // type.
    const int fallback = RunSettings().maxCentreFailures;
    if (lib.gMaxCentreFailures.isEmpty())
        return fallback;
    const std::optional<int> count = maxCentreFailuresSetting(lib.gMaxCentreFailures);
    if (!count)
        err << u"配置文件中 MAX_CENTRE_FAILURES 无效："_s << lib.gMaxCentreFailures
            << u"（应为 0 到 1000 的整数），按默认值 "_s << fallback << Qt::endl;
    return count.value_or(fallback);
}

// Builds the settings from the command-line options, with saved values where an option is absent.
// Cancelled cards are included when the saved GOut is non-zero, and the start date is the saved
// GAutoLast. The pause and the failure limit are filled in later by the caller.
RunSettings settingsFor(const HeadlessOptions &options, const SavedSettings &saved)
{
    RunSettings settings;
    settings.GAuto = 1; // unattended: no questions and no dialogs
    settings.includeCancelled = options.includeCancelled.value_or(saved.GOut != 0);
    settings.library = options.library.value_or(QString()).trimmed();
    settings.lastSync = options.since.value_or(saved.GAutoLast);
    // True whenever --since was given, even as an empty string, so an empty date still counts as
    // an override.
    settings.lastSyncOverridden = options.since.has_value();
    settings.singleReader = options.reader;
    settings.dryRun = options.dryRun;
    return settings;
}

// A negative size means the retry list is unavailable; printRetryList passes -1 for exactly that
// case.
QString retryListText(int size)
{
    return size < 0 ? u"（无上载日志表 lt_up_error，失败读者不能记入重试名单）"_s
                    : QString::number(size);
}

// Starts the library as the window does; false (reported) when it cannot.
bool startLibrary(LibContext &lib, MarcContext &marc)
{
    // The lambda loads the MARC index parameters into marc as part of start-up, so marc must
    // outlive this call, which both callers ensure.
    return LIB_StartUp(lib, [&marc](LibContext &l) { return loadMarcIndexParameters(l, marc); });
}

// The summary; sharedDate is the saved last-synchronisation date the run started from.
void printSummary(QTextStream &out, const RunOutcome &outcome, const QString &sharedDate,
                  qint64 elapsedMs)
{
    // Counters come from the outcome; the reader totals and log names sit on the outcome itself.
    const RunCounters &c = outcome.counters;
    out << u"待检查处理读者："_s << outcome.readers << u"  已处理："_s << outcome.readersDone
        << Qt::endl;
    out << u"实际处理读者数："_s << c.readersChanged << u"  上载借阅记录数："_s << c.loansUploaded
        << u"  清理还书记录数："_s << c.returnsCleared << u"  上载历史记录数："_s
        << c.historyUploaded << Qt::endl;
    out << u"处理失败读者数："_s << outcome.failedReaders << u"  用时："_s
        << QString::number(elapsedMs / 1000.0, 'f', 1) << u" 秒"_s << Qt::endl;
    out << u"重试名单读者数："_s << retryListText(outcome.retryListSize) << Qt::endl;
    // A log problem is shown in place of the log file names. The names are printed only when a
    // general log was written.
    if (!outcome.logProblem.isEmpty())
        out << u"日志：未能完整写入（"_s << outcome.logProblem << u"）"_s << Qt::endl;
    else if (!outcome.generalLog.isEmpty())
        out << u"日志："_s << outcome.generalLog << u"  "_s << outcome.detailLog << Qt::endl;
    // If the date did not move, the saved date the run started from is repeated, or a placeholder
    // when there was none.
    if (outcome.lastSyncMoved)
        out << u"最后同步时间："_s << outcome.lastSync << Qt::endl;
    else
        out << u"最后同步时间未更新，仍为："_s << (sharedDate.isEmpty() ? u"（无）"_s : sharedDate)
            << Qt::endl;
}

} // namespace

// Returns an ExitCode value chosen by the outcome's status. Write problems outrank failed readers,
// and failed readers outrank plain completion.
int runHeadless(const HeadlessOptions &options)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    HeadlessPresenter presenter;
    Clock clock;
    LibContext lib(presenter, clock);
    lib.configFile = options.configFile;
    MarcContext marc;
    // A failed start-up has already been reported through the presenter, so only the exit code is
    // returned here.
    if (!startLibrary(lib, marc))
        return ExitCode::StartUpFailed;

    const CentreParams params = loadCentreParams(lib);
    if (!params.readerTypeValid) {
        // Prints the raw system parameter so that the bad value can be seen.
        err << u"通用证读者类型参数不是数字："_s << GetSysPara(lib, 29).toString() << Qt::endl;
        return ExitCode::StartUpFailed;
    }

    // Loaded once: its GAutoLast is the date that every summary below reports as the starting
    // point.
    const SavedSettings saved = SavedSettings::load();
    RunSettings settings = settingsFor(options, saved);
    // Set after settingsFor because both values need the library's configuration and the error
    // stream for their messages.
    settings.pause = pauseFor(options, lib, err);
    settings.maxCentreFailures = maxCentreFailuresFor(lib, err);
    TransferChannel channel;
    channel.setCaFile(lib.gCaFile);
    CatalogueTexts texts(lib, marc);
    // The bar is redrawn in place only when stdout is a terminal. Piped or redirected output gets
    // plain lines.
    TerminalProgress progress(isatty(STDOUT_FILENO) != 0);
    // Constructing the pacing installs the SIGINT and SIGTERM handlers from here on.
    ConsolePacing pacing;
    SyncRun run(lib, params, channel, texts, progress, pacing);
    const RunOutcome outcome = run.run(settings);
    // Ends the bar's line before any summary or error text is printed.
    progress.endBar();

    switch (outcome.status) {
    // No summary is printed: the run never got as far as processing readers.
    case RunOutcome::SelectionFailed:
        err << u"读者选择失败："_s << lib.gErr.ErrDesc << Qt::endl;
        return ExitCode::SelectionFailed;
    // Cancelled and centre-down runs print the summary but return early, so the
    // last-synchronisation date is not saved.
    case RunOutcome::Cancelled:
        printSummary(out, outcome, saved.GAutoLast, progress.elapsedMs());
        err << u"运行已中止"_s << Qt::endl;
        return ExitCode::Cancelled;
    case RunOutcome::CentreDown:
        printSummary(out, outcome, saved.GAutoLast, progress.elapsedMs());
        err << u"cardsync: 中心连续无应答，运行提前结束："_s << outcome.centreDown << Qt::endl;
        return ExitCode::CentreDown;
    // Another holder has the run locked; nothing ran, so no summary is printed.
    case RunOutcome::Locked:
        err << u"cardsync: "_s << outcome.lockedBy << u"，本次未运行"_s << Qt::endl;
        return ExitCode::Locked;
    // Both statuses fall through to the shared summary, the date save and the exit-code choice
    // below.
    case RunOutcome::Completed:
    case RunOutcome::Declined:
        break;
    }
    printSummary(out, outcome, saved.GAutoLast, progress.elapsedMs());
    QString settingsProblem;
    // Saves only when the run moved the date. A save failure fills settingsProblem, which then
    // decides the exit code.
    if (outcome.lastSyncMoved && !SavedSettings::saveLastSync(outcome.lastSync, &settingsProblem))
        err << u"cardsync: "_s << settingsProblem << u"，最后同步时间未保存"_s << Qt::endl;
    if (!outcome.logProblem.isEmpty())
        err << u"cardsync: "_s << outcome.logProblem << Qt::endl;
    // For example, a run with 3 failed readers and a log that could not be written returns
    // WriteFailed, not ReadersFailed.
    if (!outcome.logProblem.isEmpty() || !settingsProblem.isEmpty())
        return ExitCode::WriteFailed;
    return outcome.failedReaders > 0 ? ExitCode::ReadersFailed : ExitCode::Completed;
}

// Starts the library the same way as a run, prints the retry-list size, and returns Completed
// whenever start-up succeeded.
int printRetryList(const QString &configFile)
{
    QTextStream out(stdout);
    HeadlessPresenter presenter;
    Clock clock;
    LibContext lib(presenter, clock);
    lib.configFile = configFile;
    MarcContext marc;
    if (!startLibrary(lib, marc))
        return ExitCode::StartUpFailed;
    RetryList list(lib);
    // -1 stands for an unavailable list, which retryListText turns into its explanation.
    const int size = list.available() ? list.size() : -1;
    out << u"重试名单读者数："_s << retryListText(size) << Qt::endl;
    return ExitCode::Completed;
}
