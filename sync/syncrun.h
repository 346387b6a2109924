#pragma once

#include "centre/centrecontext.h"
#include "centre/loanrequests.h"
#include "readahead.h"
#include "retrylist.h"
#include "runinterfaces.h"
#include "runlogs.h"
#include "runrules.h"
#include "runstatements.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

struct RunOutcome
{
    enum Status
    {
        Declined,
        SelectionFailed,
        Completed,
        Cancelled,
        Locked,     // another run holds the lock: nothing was done
        CentreDown, // the centre stopped answering: the run ended early
    };
    Status status = Declined;
    RunCounters counters;
    int readers = 0;       // selected
    int readersDone = 0;   // processed to their end
    int failedReaders = 0; // with a failed look-up, registration, select, upload or clear-up
    // The last-synchronisation date after the run: the server date at its start when the run
    // completed unrestricted and every failed reader is on the retry list (or none failed);
    // otherwise the date the run started from.
    QString lastSync;
    bool lastSyncMoved = false;
    int retryListSize = -1; // readers on the retry list after the run; -1 without the list
    QString generalLog;
    QString detailLog;
    QString lockedBy;   // why the run did not start, when another run holds the lock
    QString centreDown; // why the run ended early, when the centre stopped answering
    QString logProblem; // why a log could not be opened or written in full
    // Writes to the library database that failed: why the database-side lock could not be
    // taken, and the first retry-list row that could not be written with how many could not.
    QString databaseLockProblem;
    QString retryListProblem;
    int retryListWritesFailed = 0;

    bool databaseWriteFailed() const
    {
        return !databaseLockProblem.isEmpty() || retryListWritesFailed > 0;
    }
};

Q_DECLARE_METATYPE(RunOutcome)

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
    void addRetryReaders();
    void openLogs(RunOutcome &outcome);
    void processReader(Reader &reader);
    bool ensureRegistered(Reader &reader);
    bool keysTravel(Reader &reader, const SelectResult &local, const QString &what);
    bool syncCurrentLoans(Reader &reader);
    bool syncHistory(Reader &reader);
    void uploadMissingLoans(Reader &reader, const CentreLoanTable &centre,
                            const SelectResult &local);
    void uploadLoans(Reader &reader, const SelectResult &local, const QList<int> &rows);
    void resendLoansLentAgain(Reader &reader, const QSet<QString> &items);
    void clearReturnedLoans(Reader &reader, const CentreLoanTable &centre,
                            const SelectResult &local);
    void uploadMissingHistory(Reader &reader, const CentreLoanTable &centre,
                              const SelectResult &local);
    void finishReader(Reader &reader, int done);
    void keepOnRetryList(const Reader &reader);
    void retryListWriteFailed(const QString &why);
    void finish(RunOutcome &outcome);
    bool moveLastSync(const RunOutcome &outcome);

    ReaderSelection readerSelection() const;
    qint16 selectLocal(const Statement &statement, SelectResult &rows);
    qint16 selectLocal(const Statement &statement, std::optional<SelectResult> &ahead,
                       SelectResult &rows);
    bool reopenSession();
    template <typename Result, typename Call>
    Result centreCall(Result onError, Call call);
    void recordChange(Reader &reader, const QString &line, qint16 result);
    void stopIfRequested();
    void pause();
    void fail(Reader &reader, const QString &detailLine, const QString &reason = {});
    QString localTime() const;

    LibContext &m_lib;
    const CentreParams &m_params;
    TransferChannel &m_channel;
    MarcTextSource &m_marc;
    ProgressSink &m_progress;
    RunPacing &m_pacing;
    CentreContext m_centre;
    ReadAhead m_readAhead;

    RunLogs m_logs;
    RunSettings m_settings;
    RunCounters m_counters;
    QStringList m_cards;
    QStringList m_notes; // general-log lines of the selection, written once the logs are open
    std::optional<RetryList> m_retryList;
    QSet<QString> m_retryCards;
    bool m_retryWriteFailed = false;
    QString m_databaseLockProblem;
    QString m_retryListProblem;
    int m_retryListWritesFailed = 0;
    CentreFailureCount m_centreFailures{0};
    QString m_startDate;
    QString m_startDateTime;
};
