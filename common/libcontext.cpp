#include "libcontext.h"

void ErrRecord::clear()
{
    *this = ErrRecord();
}

LibContext::LibContext(MessagePresenter &presenter, const Clock &clock)
    : presenter(presenter), clock(clock)
{
}
