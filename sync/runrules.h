#pragma once

#include "centre/transfererror.h"
#include "common/text/libconfig.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What a run is asked to do, and the rules that decide its course apart from its steps: whether
// the shared last-synchronisation date moves, and when a centre that stopped answering ends the
// run. (The pace as the configuration writes it is read with the configuration, libconfig.h.)

// The last-synchronisation date as a run reads it: trimmed and written yyyy-mm-dd; "" for an
// empty text and for one that is no date (no date window).
QString normalisedLastSync(const QString &text);

// What a run is asked to do: the window's controls (or the headless flags) at its start.
struct RunSettings
{
    bool unattended = false;              // no question, no dialogs, no closing message
    bool includeCancelled = false;        // chkOut: readers whose card is cancelled too
    QString library;                      // txtLib: only this library's readers; "" all but our own
    QString lastSync;                     // txtLastSyn: only readers with loan activity since
    bool lastSyncOverridden = false;      // lastSync is this run's own window, not the shared date
    QString singleReader;                 // only this card (and no date window)
    bool dryRun = false;                  // look-ups only: report what would be sent
    std::chrono::milliseconds pause{100}; // before each loan query and each change request
    int maxCentreFailures = 5;            // consecutive failed requests that end the run; 0 never

    // A run restricted to one library, one reader or a date window of its own looks at part
    // of the readers only: it never moves the shared last-synchronisation date.
    bool restricted() const
    {
        return !library.isEmpty() || !singleReader.isEmpty() || lastSyncOverridden;
    }
};

// The shared last-synchronisation date as a run left it, in the words the window's tooltip and
// the terminal's summary use: "最后同步时间：<date>" when the run moved it, otherwise
// "最后同步时间未更新，仍为：<date>" ("尚无" when there is none yet).
QString lastSyncLine(bool moved, const QString &date);

// What the end of a run knows that decides the shared date.
struct RunEnd
{
    bool completed = false;     // every selected reader was looked at (not stopped, not cut short)
    QString startDate;          // the server date at the start; "" when it could not be read
    int readersFailed = 0;      // readers that did not go through
    bool retryListKept = false; // the retry list exists and every failed reader went on it
};

// Whether the shared date moves on to the start date, and when it does not, the general-log
// line that says why ("" when there is nothing to say: a dry run, an unfinished run).
struct LastSyncDecision
{
    bool moves = false;
    QString note;
};

// The shared date moves on after a complete, unrestricted run in which every reader went
// through or waits on the retry list; a restricted run, or failed readers without the list to
// keep them, leave it where it was.
LastSyncDecision decideLastSync(const RunSettings &settings, const RunEnd &end);

// Consecutive centre requests without a usable reply. Once they reach the limit the centre is
// taken for gone and the run ends early, so that a silent centre does not cost a deadline for
// every reader. A request cut short by a stop is not the centre's failure.
class CentreFailureCount
{
public:
    explicit CentreFailureCount(int limit) : m_limit(limit) {}

    // A usable reply: the count starts again.
    void answered() { m_count = 0; }
    // A failed request; true when the run must stop contacting the centre.
    bool failed(TransferError::Cause cause);

    int limit() const { return m_limit; }

private:
    int m_limit; // 0: never
    int m_count = 0;
};
