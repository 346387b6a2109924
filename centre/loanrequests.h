#pragma once

#include "centrecontext.h"
#include "common/db/selectresult.h"

#include <QList>
#include <QStringList>

#include <functional>

// The centre's loans of one reader, as the run reads them from a look-up reply: entries of
// text slots (15 for open loans, 14 for returned loans), addressed (slot, entry).
using CentreLoanTable = QList<QStringList>;

// Sends current loan r (from 0) of the run's loan select to the centre; 0 when accepted,
// -1 otherwise (also when the channel is busy). Throws TransferError. meanwhile runs while
// the request is out (see TransferChannel::OpenURL).
qint16 UploadLend(CentreContext &centre, const SelectResult &loans, qint16 r,
                  const std::function<void()> &meanwhile = {});

// Sends returned loan r of the run's history select; the rows passed in are not changed.
qint16 UploadLendHistory(CentreContext &centre, const SelectResult &history, qint16 r,
                         const std::function<void()> &meanwhile = {});

// Closes at the centre open loan i of the table, returned at this library.
qint16 ClearReturnedLend(CentreContext &centre, const CentreLoanTable &loans, qint16 i);
