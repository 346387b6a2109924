#pragma once

#include "centre/centreparams.h"
#include "centreprocess.h"
#include "common/report/libcontext.h"
#include "db/demodata.h"
#include "fixedclock.h"
#include "marc/marccontext.h"
#include "recordingpresenter.h"
#include "sync/syncrun.h"
#include "testdatabase.h"

#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>

#include <functional>
#include <memory>

// Records what a run shows.
class RecordingProgress : public ProgressSink
{
public:
    void setRunning(bool running) override { runningStates.append(running); }
    void setCaption(const QString &text) override { caption = text; }
    void setStartTime(const QString &time) override { startTime = time; }
    void setFileName(const QString &text) override { fileName = text; }
    void setStat(const QString &text) override { stat = text; }
    void readerDone(const QString &time, const RunCounters &c, int d, int t) override
    {
        nowTime = time;
        counters = c;
        done = d;
        total = t;
        if (afterReader)
            afterReader(d);
    }
    void planned(const QString &line) override { plannedLines.append(line); }

    QList<bool> runningStates;
    QString caption, startTime, fileName, stat, nowTime;
    RunCounters counters;
    int done = 0;
    int total = 0;
    QStringList plannedLines;
    std::function<void(int)> afterReader;
};

// No pauses; a stop can be asked for from a test.
class TestPacing : public RunPacing
{
public:
    void pause(std::chrono::milliseconds) override {}
    bool stopRequested() const override { return stop; }
    bool stop = false;
};

// A library database of one backend with demo data pointing at a running refcentre, started
// up as the programs start, ready for runs.
class SyncFixture
{
public:
    explicit SyncFixture(TestDatabase::Backend backend);
    ~SyncFixture();

    // Creates the schema and demo data (readers may be 0), starts the library; "" or why not.
    QString setUp(const DemoOptions &options);
    // Starts the library again on another database holding the same data; "" or why not.
    QString restartOn(const TestDatabase &other);
    // Runs SQL on the library database through a connection of its own; "" or the error.
    QString execute(const QString &sql) const;
    // Every row of a select as texts.
    QList<QStringList> rows(const QString &sql) const;

    RunOutcome run(RunSettings settings);

    // The centre's records of one library: "openLoans" or "returnedLoans".
    QList<QStringList> centreRecords(const QString &library, const QString &kind) const;
    // The cards the centre knows.
    QSet<QString> centreReaders() const;
    // "" when the centre holds exactly this library's data of the readers a default run
    // selects (every reader known, the open loans, the returned loans); else what differs.
    QString centreMismatch() const;
    // The script requests the centre received since they were last forgotten, then forgets
    // them: each as its script name and fields.
    QList<QStringList> takeRequests() const;
    // Creates the upload-error table as cardsetup does; "" or the error.
    QString createRetryTable() const;

    // The readers a default run selects, as an SQL condition on reader a.
    static const QString DefaultSelection;

    TestDatabase database;
    CentreProcess centre;
    RecordingPresenter presenter;
    FixedClock clock;
    std::unique_ptr<LibContext> lib;
    MarcContext marc;
    CentreParams params;
    RecordingProgress progress;
    TestPacing pacing;
    std::chrono::milliseconds deadline{5000};
    QString localId;
};
