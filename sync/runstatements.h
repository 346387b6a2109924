#pragma once

#include "common/db/statement.h"

#include <QString>

// The statements a run sends to the library database, each built in one place so that tests
// run the very text the program runs (and the logs show).

// Which readers a run looks at.
struct ReaderSelection
{
    qint16 cardReaderType = -1; // the universal-card reader type
    QString localId;            // our own library, whose readers are left out...
    QString library;            // ...when this is ""; else only this library's readers
    bool includeCancelled = false;
    QString singleReader; // only this card, with no date window
    QString since;        // yyyy-mm-dd: only readers with loan activity since; "" no window
};

// The universal-card readers a run may look at, before any date window.
QString baseReaderSelect(const ReaderSelection &selection);

// The readers of a run: the base selection with its date window.
QString readerSelect(const ReaderSelection &selection);

// One reader of the retry list, if the base selection still holds it.
QString retryReaderSelect(const ReaderSelection &selection, const QString &certId);

// The reader's current loans, 15 columns as the centre's loan records are compared.
Statement currentLoansSelect(const QString &certId, const QString &localId);

// The reader's returned loans, 15 columns as the centre's history records are compared.
Statement loanHistorySelect(const QString &certId, const QString &localId);
