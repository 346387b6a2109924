#pragma once

#include "common/platform/sharedfilelock.h"
#include "common/report/libcontext.h"
#include "common/report/messagepresenter.h"

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

// One synchronisation at a time per program folder and library database: a lock file in the
// program folder ("cardsync.lock") and a database-wide lock, which also keeps out a run on
// another workstation: on a server database a lock held by a session of its own (where the
// server has no such lock, as Oracle without extra grants, the run's row of the upload-error
// table locked by that session), on a database file a lock on a file beside it
// ("<file>.cardsync-lock"). All go with the process: a lock left by a process that was killed
// does not block the next run.
class RunLock
{
public:
    explicit RunLock(const LibContext &lib);
    ~RunLock();
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;

    // Takes both locks; false (and why()) when another run holds one of them.
    bool tryLock();
    QString why() const { return m_why; }
    // Notes on a lock that could not be had while the run goes on: the program folder's lock
    // file that could not be made, a database without the upload-error table to lock a row of.
    QStringList notes() const { return m_notes; }
    // Why the database-side lock could not be taken (a lock file that cannot be written beside
    // the database file, a lock statement the server refused); the run goes on, guarded by the
    // program folder's lock alone, and counts it as a failed database write ("" when none).
    QString databaseProblem() const { return m_databaseProblem; }

private:
    bool lockFile();
    bool lockDatabase();
    bool lockDatabaseFile(const QString &databaseFile);
    // Takes the database lock on the guard session with take (the session's own lock or the
    // lock row); heldElsewhere becomes why() when another run has it.
    bool takeOnGuard(qint16 (*take)(LibContext &, bool *), const QString &heldElsewhere);
    bool withoutDatabaseLock(const QString &why);

    const LibContext &m_lib;
    HeadlessPresenter m_silent; // the guard session shows nothing
    QLockFile m_file;
    std::unique_ptr<LibContext> m_guard;
    std::unique_ptr<SharedFileLock> m_databaseFileLock;
    QString m_why;
    QStringList m_notes;
    QString m_databaseProblem;
};
