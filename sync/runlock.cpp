#include "runlock.h"

#include "common/config.h"
#include "common/database.h"

using namespace Qt::Literals::StringLiterals;

RunLock::RunLock(const LibContext &lib)
    : m_lib(lib), m_file(LIB_ProgramDir(lib) + u"cardsync.lock"_s)
{
    // Only a lock whose process is gone is stale, however old it is.
    m_file.setStaleLockTime(0);
}

RunLock::~RunLock() = default;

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
        m_note = u"无法建立锁文件 "_s + LIB_ProgramDir(m_lib) + u"cardsync.lock"_s;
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
    bool taken = true;
    if (LIB_DB_Connect(*m_guard) < 0 || LIB_DB_SessionLock(*m_guard, &taken) < 0) {
        // Without the guard session the run finds out for itself whether it can work.
        m_note = u"无法取得数据库同步锁："_s + m_guard->gErr.ErrDesc;
        m_guard.reset();
        return true;
    }
    if (!taken)
        m_why = u"另一同步正在同一数据库上进行（其他工作站或程序目录）"_s;
    return taken;
}
