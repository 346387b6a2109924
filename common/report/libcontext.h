#pragma once

#include "common/db/dbsession.h"
#include "common/db/selectresult.h"
#include "common/text/clock.h"
#include "common/text/libconfig.h"
#include "messagepresenter.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

// The last library error. ErrCode names the failing operation (1001 connect, 1002 close,
// 1003 select, 1005 execute, 1007 log file; 0: none recorded).
struct ErrRecord
{
    qint32 ErrCode = 0;
    qint32 ErrNo = 0;
    QString ErrMsg;
    QString ErrDesc;
    QString ErrProc;
    // The database said the session is gone (through ODBC its connection class) beyond what
    // ErrNo tells.
    bool SessionLost = false;

    void clear();
    // Whether the failure ended the database session, so that only a reconnect goes on.
    bool endedSession() const;
};

// A run-time failure outside the library routines, waiting to be reported by
// LIB_DB_ShowError (number as the error report knows it: 5, 6, 364, anything else).
struct RuntimeError
{
    qint32 number = 0;
    QString source;
    QString description;
};

// Reference data loaded at start-up: the message catalogue, the system parameters and the 19
// code tables (gCodeTables[4] is the location list that LocationName searches).
struct ReferenceData
{
    SelectResult gMsgTable;
    SelectResult gSysParaTable;
    std::array<SelectResult, 19> gCodeTables;
};

// Which program the library serves; a few system parameters read differently in each.
enum class LibProgram
{
    CardSync,
    CardSetup
};

// The process-wide state of the common library, one object per process (tests build their
// own). It is passed by reference to every library routine; members keep the library's own
// names (gSQL, gErr, gRet...) because its error reports, logs and routines speak of them so.
class LibContext
{
public:
    LibContext(MessagePresenter &presenter, const Clock &clock);
    ~LibContext();
    LibContext(const LibContext &) = delete;
    LibContext &operator=(const LibContext &) = delete;

    // Where the configuration file is; empty means "corvex.ini" beside the executable.
    QString configFile;

    // The configuration, read once (LIB_InitIniFile) and shared with a worker's context.
    std::shared_ptr<const LibConfig> config = std::make_shared<const LibConfig>();

    // The database session, and the library's record of its last statement and failure (gSQL
    // is set by the caller before a statement, gErr by the routine that failed).
    DbSession session;
    QString gSQL;
    qint16 gRet = 0;
    ErrRecord gErr;
    RuntimeError gPendingError;

    LibProgram gProgram = LibProgram::CardSync;

    // Reference data loaded at start-up, shared with a worker's context, which only reads it.
    std::shared_ptr<ReferenceData> reference = std::make_shared<ReferenceData>();

    // The latest server date and time text fetched through serverDateSource.
    QString gServerDateTime;
    // Fetches the database server's current date and time ("" on failure): LIB_GetServerDate
    // unless a test puts another source here.
    std::function<QString(LibContext &)> serverDateSource;

    MessagePresenter &presenter;
    const Clock &clock;
};

// A context for work on another thread: the same configuration and reference data (shared),
// clock and server-date source, another presenter, and a session of its own, not yet open (a
// session is used only on the thread that opened it).
std::unique_ptr<LibContext> LIB_ContextForThread(const LibContext &lib,
                                                 MessagePresenter &presenter);
