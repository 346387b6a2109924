#pragma once

#include "centre/loanrequests.h"

#include <QString>

#include <functional>

// The centre's loans of one reader from a look-up reply: the count announced in field 1, the
// second field skipped, then entries separated by RS with fields separated by US. Keeps, in
// reply order, the entries whose field 2 is this library's identifier, each with exactly
// `fields` slots, and never more entries than announced. yield runs before each entry.
CentreLoanTable splitCentreReply(const QString &reply, int fields, const QString &localId,
                                 const std::function<void()> &yield = {});

// The count a reply announces: the number its first field begins with, rounded half to
// even; 0 when it does not begin with a number.
qint64 announcedCount(const QString &reply);
