/*
 * Builds the library context with LIB_GetServerDate as its date source, releases its database
 * session on destruction, and clones one for another thread. The clone shares the clock and takes
 * its own presenter, but copies only settings, reference tables and the date source, leaving
 * session state, the error record and gServerDateTime empty.
 */
#include "libcontext.h"

#include "database.h"

void ErrRecord::clear()
{
    *this = ErrRecord();
}

LibContext::LibContext(MessagePresenter &presenter, const Clock &clock)
    : serverDateSource(LIB_GetServerDate), presenter(presenter), clock(clock)
{}

LibContext::~LibContext()
{
    LIB_DB_Release(*this);
}

std::unique_ptr<LibContext> LIB_ContextForThread(const LibContext &lib, MessagePresenter &presenter)
{
    auto copy = std::make_unique<LibContext>(presenter, lib.clock);
    copy->configFile = lib.configFile;
    copy->gDBDriver = lib.gDBDriver;
    copy->gDBName = lib.gDBName;
    copy->gDBServer = lib.gDBServer;
    copy->gDBUser = lib.gDBUser;
    copy->gDBPassword = lib.gDBPassword;
    copy->gCaFile = lib.gCaFile;
    copy->gPauseMs = lib.gPauseMs;
    copy->gMaxCentreFailures = lib.gMaxCentreFailures;
    copy->gDirs = lib.gDirs;
    copy->gProgram = lib.gProgram;
    copy->gMsgTable = lib.gMsgTable;
    copy->gSysParaTable = lib.gSysParaTable;
    copy->gCodeTables = lib.gCodeTables;
    copy->serverDateSource = lib.serverDateSource;
    return copy;
}
