#pragma once

#include "centre/centrecontext.h"
#include "centre/loanrequests.h"
#include "runinterfaces.h"
#include "runlogs.h"

#include <QString>

#include <chrono>

// What a run is asked to do: the window's controls (or the headless flags) at its start.
struct RunSettings
{
    qint16 GAuto = 0;                     // automatic mode: no questions, no dialogs
    bool includeCancelled = false;        // chkOut: readers whose card is cancelled too
    QString library;                      // txtLib: only this library's readers; "" all but our own
    QString lastSync;                     // txtLastSyn: only readers with loan activity since
    QString singleReader;                 // only this card (and no date window)
    bool dryRun = false;                  // look-ups only: report what would be sent
    std::chrono::milliseconds pause{100}; // before each loan query and each change request
};

struct RunOutcome
{
    enum Status
    {
        Declined,
        SelectionFailed,
        Completed,
        Cancelled
    };
    Status status = Declined;
    RunCounters counters;
    int readers = 0;       // selected
    int readersDone = 0;   // processed to their end
    int failedReaders = 0; // with a failed look-up, registration, select, upload or clear-up
    // The last-synchronisation date after the run: the server date at its start when every
    // reader went through, otherwise the date the run started from.
    QString lastSync;
    QString generalLog;
    QString detailLog;
};

// The synchronisation of the library's universal-card readers with the centre: for each
// reader, register the card when the centre lacks it, upload missing current loans, clear
// loans returned here, upload missing returned loans. Every centre action is logged.
class SyncRun
{
public:
    SyncRun(LibContext &lib, const CentreParams &params, TransferChannel &channel,
            MarcTextSource &marc, ProgressSink &progress, RunPacing &pacing);

    RunOutcome run(const RunSettings &settings);

private:
    struct Reader;

    bool selectReaders(RunOutcome &outcome);
    void openLogs(RunOutcome &outcome);
    void processReader(Reader &reader);
    bool ensureRegistered(Reader &reader);
    bool syncCurrentLoans(Reader &reader);
    bool syncHistory(Reader &reader);
    void uploadMissingLoans(Reader &reader, const CentreLoanTable &centre,
                            const SelectResult &local);
    void clearReturnedLoans(Reader &reader, const CentreLoanTable &centre,
                            const SelectResult &local);
    void uploadMissingHistory(Reader &reader, const CentreLoanTable &centre,
                              const SelectResult &local);
    void finishReader(Reader &reader, int done);
    void finish(RunOutcome &outcome);

    QString readerSelect() const;
    qint16 selectLocal(SelectResult &rows);
    bool reopenSession();
    QString centreLookup(const QString &card);
    QString centreLoans(const QString &card, qint16 mode);
    void recordChange(Reader &reader, const QString &line, qint16 result);
    void yield();
    void pause();
    void fail(Reader &reader, const QString &detailLine);
    QString localTime() const;

    LibContext &m_lib;
    const CentreParams &m_params;
    TransferChannel &m_channel;
    MarcTextSource &m_marc;
    ProgressSink &m_progress;
    RunPacing &m_pacing;
    CentreContext m_centre;

    RunLogs m_logs;
    RunSettings m_settings;
    RunCounters m_counters;
    SelectResult m_readers;
    QString m_startDate;
    int m_failedReaders = 0;
};
