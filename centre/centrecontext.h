#pragma once

#include "centreparams.h"
#include "common/report/libcontext.h"
#include "common/text/framing.h"
#include "transferchannel.h"

#include <QString>

// Where a registration writes its detail-log lines; the run's detail log is one.
class DetailLogSink
{
public:
    virtual ~DetailLogSink();
    virtual void writeDetail(const QString &line) = 0;
};

// The bibliographic texts that travel with a loan, from the item's MARC record: the composed
// title (kind 0) and the texts of kinds 1 and 3. Empty when the item has no usable record.
struct LoanTexts
{
    QString title;
    QString text1;
    QString text3;
};

class MarcTextSource
{
public:
    virtual ~MarcTextSource();
    virtual LoanTexts loanTexts(const QString &marcRecNo) = 0;
};

// What every centre request needs: the library (database, location list), the centre
// parameters, the transfer channel, the MARC texts and the detail log.
struct CentreContext
{
    LibContext &lib;
    const CentreParams &params;
    TransferChannel &inetGeneral;
    MarcTextSource &marc;
    DetailLogSink &detailLog;
    // Why the last operation that reported a failure (rather than throwing) failed.
    QString failure;
};

// The separators of centre records, by the short names the client code uses.
using Framing::GS;
using Framing::RS;
using Framing::US;
