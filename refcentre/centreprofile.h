#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How the centre fills what the protocol leaves to it. The reference profile echoes what it was
// sent; the other profile answers every request as the protocol allows but fills the open
// fields its own way, so that a client cannot pass by leaning on the reference's choices:
//  - certsearch: a known card "1", "", "已登记", the card; an unknown one two fields, "4" and
//    a reason of its own;
//  - redrsearch: the second header field "OK"; open-loan entries carry an opaque loan token in
//    field 1 (del_ret must send it back), the library in field 2, the due date in field 11 as
//    yyyy/mm/dd hh:mm, the loan date in field 10 as yyyymmdd and every other field empty;
//    returned-loan entries carry item, card, library and the loan date (field 11) as sent,
//    every other field empty;
//  - force_ret closes the reader's open loan it ends (same item, library and lend date), as some
//    centres do;
//  - acceptances read "1", "OK", refusals carry reasons of their own.
enum class CentreProfile
{
    Reference,
    Other
};

// "reference" or "other"; nothing for any other name.
std::optional<CentreProfile> centreProfileNamed(const QString &name);

// The other profile's token for an open loan: opaque, stable, and the same for the same
// library, item and card.
QString openLoanToken(const QString &libraryId, const QString &itemNo, const QString &certId);

// The other profile's entries for a stored open loan and a stored returned loan (the records as
// force_lend and force_ret sent them).
QStringList otherOpenLoanEntry(const QStringList &record);
QStringList otherReturnedLoanEntry(const QStringList &record);
