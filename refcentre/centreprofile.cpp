/*
 * Maps profile names to CentreProfile and builds the other profile's entries from stored
 * force_lend and force_ret records. openLoanToken hashes library, item and card into a stable
 * token, which otherOpenLoanEntry places in field 1. redated rewrites the two date fields, leaving
 * unparsable text as sent.
 */
#include "centreprofile.h"

#include <QCryptographicHash>
#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kOpenLoanFields = 15;
constexpr int kReturnedLoanFields = 14;
constexpr int kLendDateField = 10;
constexpr int kDateField = 11;

// A date sent as yyyy-mm-dd, with or without a time, in another form; other text unchanged.
QString redated(const QString &sent, const QString &format)
{
    const QString text = sent.trimmed();
    // Tries a date with a time in the first 16 characters, then only the first 10 as a date at
    // midnight; text fitting neither is returned untrimmed.
    QDateTime at = QDateTime::fromString(text.left(16), u"yyyy-MM-dd HH:mm"_s);
    if (!at.isValid())
        at = QDateTime(QDate::fromString(text.left(10), u"yyyy-MM-dd"_s), QTime(0, 0));
    return at.isValid() ? at.toString(format) : sent;
}

} // namespace

std::optional<CentreProfile> centreProfileNamed(const QString &name)
{
    if (name == u"reference"_s)
        return CentreProfile::Reference;
    if (name == u"other"_s)
        return CentreProfile::Other;
    return std::nullopt;
}

QString openLoanToken(const QString &libraryId, const QString &itemNo, const QString &certId)
{
    // The unit separator keeps the three parts apart, so different splits of the same characters
    // hash differently; the token is LN plus 14 uppercase hex digits of the SHA-1.
    const QByteArray key = (libraryId + u'\x1f' + itemNo + u'\x1f' + certId).toUtf8();
    return u"LN"_s + QString::fromLatin1(
                         QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(14))
                         .toUpper();
}

QStringList otherOpenLoanEntry(const QStringList &record)
{
    QStringList entry(kOpenLoanFields);
    entry[0] = record.value(0);
    // The record holds item in field 0, card in 1 and library in 2, while the token takes library,
    // item, card.
    entry[1] = openLoanToken(record.value(2), record.value(0), record.value(1));
    entry[2] = record.value(2);
    entry[kLendDateField] = redated(record.value(kLendDateField), u"yyyyMMdd"_s);
    entry[kDateField] = redated(record.value(kDateField), u"yyyy/MM/dd HH:mm"_s);
    return entry;
}

QStringList otherReturnedLoanEntry(const QStringList &record)
{
    QStringList entry(kReturnedLoanFields);
    for (const int field : {0, 1, 2, kDateField})
        entry[field] = record.value(field);
    return entry;
}
