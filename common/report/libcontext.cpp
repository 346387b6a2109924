/*
 * Holds ErrRecord's helpers and the lifetime of LibContext, whose destructor releases the
 * session's connection. LIB_ContextForThread builds a worker context that shares the configuration
 * and reference data and copies the program, clock and date source. Its session, gSQL and error
 * records start empty.
 */
#include "libcontext.h"

#include "common/db/dialect.h"
#include "database.h"

void ErrRecord::clear()
{
    *this = ErrRecord();
}

bool ErrRecord::endedSession() const
{
    // The explicit flag or the dialect's reading of the error number is enough to count the
    // session as ended.
    return SessionLost || sessionLost(ErrNo);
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
    // The new context opens its own session later; nothing of lib's session, gSQL or error state
    // is carried over.
    auto copy = std::make_unique<LibContext>(presenter, lib.clock);
    copy->configFile = lib.configFile;
    copy->config = lib.config;
    copy->reference = lib.reference;
    copy->gProgram = lib.gProgram;
    copy->serverDateSource = lib.serverDateSource;
    return copy;
}
