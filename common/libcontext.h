#pragma once

#include "clock.h"
#include "messagepresenter.h"
#include "selectresult.h"

#include <QString>

#include <array>
#include <functional>

// The last library error. ErrCode names the failing operation (1001 connect, 1002 close,
// 1003 select, 1005 execute, 1007 log file; 0: none recorded).
struct ErrRecord
{
    qint32 ErrCode = 0;
    qint32 ErrNo = 0;
    QString ErrMsg;
    QString ErrDesc;
    QString ErrProc;

    void clear();
};

// The process-wide state of the common library, one object per process (tests build their
// own). It is passed by reference to every library routine; members keep the names the
// library has always used.
class LibContext
{
public:
    LibContext(MessagePresenter &presenter, const Clock &clock);

    // Where the configuration file is; empty means "corvex.ini" beside the executable.
    QString configFile;

    // From the configuration file.
    QString gDBDriver;
    QString gDBName;
    QString gDBServer;
    QString gDBUser;
    QString gDBPassword;
    std::array<QString, 11> gDirs;

    // Database session state.
    QString gSQL;
    qint16 gRet = 0;
    ErrRecord gErr;
    bool gInTrans = false;

    // Reference data loaded at start-up.
    SelectResult gMsgTable;
    SelectResult gSysParaTable;

    // The latest server date and time text fetched through serverDateSource.
    QString gServerDateTime;
    // Fetches the database server's current date and time ("" on failure); installed by the
    // database layer once a session exists.
    std::function<QString(LibContext &)> serverDateSource;

    MessagePresenter &presenter;
    const Clock &clock;
};
