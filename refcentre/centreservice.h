#pragma once

#include "centreprofile.h"
#include "centrestore.h"
#include "script.h"

#include <QString>
#include <QStringList>

// What the centre answers: an HTTP status and the reply record without its closing GS.
struct CentreReply
{
    int httpStatus = 200;
    QString record;
};

// A reply whose first field is "-1", followed by the reason.
CentreReply failureReply(int httpStatus, const QString &reason);

// The work of the six scripts: checks the fields of a request, applies its effect to the
// store and forms the reply. A request with the wrong number of fields, an empty key field or
// an unknown look-up kind is answered "-1" with HTTP 400 and changes nothing.
class CentreService
{
public:
    explicit CentreService(CentreStore &store, CentreProfile profile = CentreProfile::Reference);

    CentreReply answer(Script script, const QStringList &fields);

private:
    CentreReply certSearch(const QStringList &fields);
    CentreReply redrSearch(const QStringList &fields);
    CentreReply forceLend(const QStringList &fields);
    CentreReply forceRet(const QStringList &fields);
    CentreReply delRet(const QStringList &fields);
    CentreReply certRegist(const QStringList &fields);
    CentreReply accepted() const;
    // Closes the reader's open loan that a returned loan ends (same item, library and lend date).
    bool closeReturnedOpenLoan(const QStringList &fields, QString &error);
    // The open loan a del_ret names: the card itself, or in the other profile the loan's token.
    std::optional<LoanKey> openLoanNamed(const QStringList &fields, QString &error);

    CentreStore &m_store;
    CentreProfile m_profile;
};
