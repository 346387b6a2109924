#pragma once

#include "common/platform/sharedfilelock.h"
#include "common/report/libcontext.h"
#include "common/report/messagepresenter.h"

#include <QLockFile>
#include <QString>

#include <memory>

// One synchronisation at a time per program folder and library database: a lock file in the
// program folder ("cardsync.lock") and a database-wide lock, which also keeps out a run on
// another workstation: on a server database a lock held by a session of its own, on a database
// file a lock on a file beside it ("<file>.cardsync-lock"). All go with the process: a lock left
// by a process that was killed does not block the next run.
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
    // A note on the program folder's lock file that could not be made; the run goes on ("" when
    // none).
    QString note() const { return m_note; }
    // Why the database-side lock could not be taken (a lock file that cannot be written beside
    // the database file, a lock statement the server refused); the run goes on, guarded by the
    // program folder's lock alone, and counts it as a failed database write ("" when none).
    QString databaseProblem() const { return m_databaseProblem; }

private:
    bool lockFile();
    bool lockDatabase();
    bool lockDatabaseFile(const QString &databaseFile);
    bool withoutDatabaseLock(const QString &why);

    const LibContext &m_lib;
    HeadlessPresenter m_silent; // the guard session shows nothing
    QLockFile m_file;
    std::unique_ptr<LibContext> m_guard;
    std::unique_ptr<SharedFileLock> m_databaseFileLock;
    QString m_why;
    QString m_note;
    QString m_databaseProblem;
};
