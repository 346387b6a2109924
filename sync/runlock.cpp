#include "runlock.h"

#include "common/report/config.h"
#include "common/report/database.h"

using namespace Qt::Literals::StringLiterals;

RunLock::RunLock(const LibContext &lib)
    : m_lib(lib), m_file(LIB_ProgramDir(lib) + u"cardsync.lock"_s)
{
    // Only a lock whose process is gone is stale, however old it is.
    m_file.setStaleLockTime(0);
}

RunLock::~RunLock()
{
    // The lock row's transaction ends without a commit.
    if (m_guard)
        LIB_DB_Rollback(*m_guard);
}

bool RunLock::tryLock()
{
    return lockFile() && lockDatabase();
}

bool RunLock::lockFile()
{
    if (m_file.tryLock(0))
        return true;
    if (m_file.error() != QLockFile::LockFailedError) {
        // A folder where no file can be made (read-only): the database lock still guards.
        m_notes.append(u"无法建立锁文件 "_s + LIB_ProgramDir(m_lib) + u"cardsync.lock"_s);
        return true;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    m_file.getLockInfo(&pid, &host, &application);
    m_why =
        u"另一同步正在进行（进程 %1，主机 %2，锁文件 %3）"_s.arg(pid).arg(host, m_file.fileName());
    return false;
}

bool RunLock::lockDatabase()
{
    m_guard = LIB_ContextForThread(m_lib, m_silent);
    if (LIB_DB_Connect(*m_guard) < 0)
        return withoutDatabaseLock(m_guard->gErr.ErrDesc);
    if (const QString file = LIB_DB_File(*m_guard); !file.isEmpty()) {
        m_guard.reset();
        return lockDatabaseFile(file);
    }
    if (!m_guard->session.sessionLockStatement().isEmpty())
        return takeOnGuard(LIB_DB_SessionLock,
                           u"另一同步正在同一数据库上进行（其他工作站或程序目录）"_s);
    // Without the upload-error table there is no row to lock: the lock file guards alone, as
    // it did before the table was made.
    if (!LIB_DB_Runs(*m_guard, u"select error_id from lt_up_error where 1=0"_s)) {
        m_notes.append(u"上载日志表不可用，未取得数据库同步锁，仅以程序目录的锁文件防止重复同步"_s);
        m_guard.reset();
        return true;
    }
    return takeOnGuard(
        LIB_DB_LockRow,
        u"另一同步正在同一数据库上进行（其他工作站或程序目录，上载日志表的锁定行）"_s);
}

bool RunLock::takeOnGuard(qint16 (*take)(LibContext &, bool *), const QString &heldElsewhere)
{
    bool taken = true;
    if (take(*m_guard, &taken) < 0)
        return withoutDatabaseLock(m_guard->gErr.ErrDesc);
    if (!taken)
        m_why = heldElsewhere;
    return taken;
}

// Without the database lock the run goes on: the lock in the program folder still guards, and
// the run finds out for itself whether it can work with the database. It reports the lock
// that was missing.
bool RunLock::withoutDatabaseLock(const QString &why)
{
    m_databaseProblem = u"无法取得数据库同步锁："_s + why;
    m_guard.reset();
    m_databaseFileLock.reset();
    return true;
}

bool RunLock::lockDatabaseFile(const QString &databaseFile)
{
    m_databaseFileLock = std::make_unique<SharedFileLock>(databaseFile + u".cardsync-lock"_s);
    switch (m_databaseFileLock->tryLock()) {
    case SharedFileLock::Result::Taken:
        return true;
    case SharedFileLock::Result::HeldElsewhere:
        m_why = u"另一同步正在同一数据库上进行（其他工作站或程序目录，锁文件 %1）"_s.arg(
            m_databaseFileLock->path());
        return false;
    case SharedFileLock::Result::Unavailable:
        break;
    }
    return withoutDatabaseLock(m_databaseFileLock->path() + u"，"_s + m_databaseFileLock->error());
}
