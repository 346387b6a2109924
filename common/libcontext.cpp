#include "libcontext.h"

#include "database.h"

#include <QSqlDatabase>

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
