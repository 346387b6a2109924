// benchrun: one whole synchronisation run, started like cardsync --run but with no pause
// between centre requests, timed and measured.
//   benchrun --config FILE                  the run; prints key=value figures
//   benchrun --config FILE --reader-list    only selects every reader's card, to show what
//                                           the reader list alone costs in memory
// The saved settings are not read or written: the run has no date window.

#include "centre/centreparams.h"
#include "common/report/database.h"
#include "common/report/messagepresenter.h"
#include "common/report/startup.h"
#include "common/text/clock.h"
#include "marc/marcdatabase.h"
#include "processstats.h"
#include "sync/cataloguetexts.h"
#include "sync/syncrun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace {

class SilentProgress : public ProgressSink
{
public:
    void setRunning(bool) override {}
    void setCaption(const QString &) override {}
    void setStartTime(const QString &) override {}
    void setFileName(const QString &) override {}
    void setStat(const QString &) override {}
    void readerDone(const QString &, const RunCounters &, int, int) override {}
};

// The console's pacing with no pause and no stop.
class NoPacing : public RunPacing
{
public:
    void pause(std::chrono::milliseconds) override {}
    bool stopRequested() const override { return false; }
};

void printRun(const RunOutcome &outcome, qint64 elapsedMs, const ProcessStats &before,
              const ProcessStats &after)
{
    printFigure(u"readers"_s, qint64(outcome.readers));
    printFigure(u"readers_done"_s, qint64(outcome.readersDone));
    printFigure(u"failed_readers"_s, qint64(outcome.failedReaders));
    printFigure(u"loans_uploaded"_s, qint64(outcome.counters.loansUploaded));
    printFigure(u"returns_cleared"_s, qint64(outcome.counters.returnsCleared));
    printFigure(u"history_uploaded"_s, qint64(outcome.counters.historyUploaded));
    printFigure(u"elapsed_ms"_s, elapsedMs);
    printFigure(u"cpu_s"_s, after.cpuSeconds - before.cpuSeconds);
    printFigure(u"rss_before_kib"_s, before.rssKiB);
    printFigure(u"peak_rss_kib"_s, after.peakRssKiB);
}

int runOnce(LibContext &lib, const MarcContext &marc)
{
    const CentreParams params = loadCentreParams(lib);
    if (!params.readerTypeValid) {
        QTextStream(stderr) << u"benchrun: the reader type parameter is not a number"_s << Qt::endl;
        return 1;
    }
    RunSettings settings;
    settings.unattended = true;
    settings.pause = std::chrono::milliseconds(0);

    TransferChannel channel;
    CatalogueTexts texts(lib, marc);
    SilentProgress progress;
    NoPacing pacing;
    SyncRun run(lib, params, channel, texts, progress, pacing);

    const ProcessStats before = ProcessStats::now();
    QElapsedTimer timer;
    timer.start();
    const RunOutcome outcome = run.run(settings);
    const qint64 elapsedMs = timer.elapsed();
    printRun(outcome, elapsedMs, before, ProcessStats::now());
    return outcome.status == RunOutcome::Completed ? 0 : 2;
}

// Every reader's card selected the way the run selects its readers, held while measured.
int readerListOnly(LibContext &lib)
{
    const ProcessStats before = ProcessStats::now();
    SelectResult readers;
    lib.gSQL = u"select cert_id from reader"_s;
    if (LIB_DB_Select(lib, lib.gSQL, readers) < 0)
        return 2;
    const ProcessStats after = ProcessStats::now();
    printFigure(u"reader_list_rows"_s, qint64(readers.recordCount()));
    printFigure(u"reader_list_kib"_s, after.rssKiB - before.rssKiB);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption config(u"config"_s, u"The corvex.ini of the library."_s, u"FILE"_s);
    const QCommandLineOption readerList(u"reader-list"_s, u"Only measure the reader list."_s);
    parser.addOptions({config, readerList});
    parser.addHelpOption();
    parser.process(app);

    HeadlessPresenter presenter;
    Clock clock;
    LibContext lib(presenter, clock);
    lib.configFile = parser.value(config);
    MarcContext marc;
    if (!LIB_StartUp(lib, [&marc](LibContext &l) { return loadMarcIndexParameters(l, marc); }))
        return 1;
    return parser.isSet(readerList) ? readerListOnly(lib) : runOnce(lib, marc);
}
