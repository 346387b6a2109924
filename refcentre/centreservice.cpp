#include "centreservice.h"

#include "centrerecord.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Look-ups ask by card number only; "CERT_ID" is the one kind of card look-up there is.
const QString kCertIdQuery = u"CERT_ID"_s;
// A returned loan is listed with its first 14 fields: the days overdue stay at the centre.
constexpr int kReturnedLoanListedFields = 14;
constexpr int kLendDateField = 11;         // of a returned loan
constexpr int kOpenLoanLendDateField = 10; // of an open loan

const QString kAccepted = u"成功"_s;
const QString kOtherAccepted = u"OK"_s;

struct Shape
{
    int fieldCount;
    QList<int> keyFields; // positions that must not be empty
};

Shape requestShape(Script script)
{
    switch (script) {
    case Script::CertSearch:
    case Script::RedrSearch:
        return {2, {}};
    case Script::ForceLend:
    case Script::ForceRet:
        return {15, {0, 1, 2}};
    case Script::DelRet:
        return {6, {0, 1, 2}};
    case Script::CertRegist:
        return {27, {0}};
    }
    return {0, {}};
}

// Why the fields do not fit the script; empty when they do.
QString shapeError(Script script, const QStringList &fields)
{
    const Shape shape = requestShape(script);
    if (fields.size() != shape.fieldCount) {
        return u"字段数不符：应为 %1，收到 %2"_s.arg(shape.fieldCount).arg(fields.size());
    }
    for (int position : shape.keyFields) {
        if (fields.at(position).isEmpty())
            return u"第 %1 个字段不能为空"_s.arg(position + 1);
    }
    return {};
}

LoanKey loanKey(const QStringList &fields)
{
    return {fields.at(2), fields.at(0), fields.at(1)};
}

CentreReply storageFailure(const QString &error)
{
    return failureReply(500, u"中心存储错误："_s + error);
}

} // namespace

CentreReply failureReply(int httpStatus, const QString &reason)
{
    return {httpStatus, joinFields({u"-1"_s, reason})};
}

CentreService::CentreService(CentreStore &store, CentreProfile profile)
    : m_store(store), m_profile(profile)
{}

CentreReply CentreService::accepted() const
{
    const QString text = m_profile == CentreProfile::Other ? kOtherAccepted : kAccepted;
    return {200, joinFields({u"1"_s, text})};
}

CentreReply CentreService::answer(Script script, const QStringList &fields)
{
    const QString error = shapeError(script, fields);
    if (!error.isEmpty())
        return failureReply(400, error);
    switch (script) {
    case Script::CertSearch:
        return certSearch(fields);
    case Script::RedrSearch:
        return redrSearch(fields);
    case Script::ForceLend:
        return forceLend(fields);
    case Script::ForceRet:
        return forceRet(fields);
    case Script::DelRet:
        return delRet(fields);
    case Script::CertRegist:
        return certRegist(fields);
    }
    return failureReply(400, u"未知的请求"_s);
}

// Known card: "1", the card number, then the fields it was registered with. Unknown card:
// "0" and a reason, two fields only.
CentreReply CentreService::certSearch(const QStringList &fields)
{
    if (fields.at(0) != kCertIdQuery)
        return failureReply(400, u"不支持的查询字段："_s + fields.at(0));
    const QString &certId = fields.at(1);
    QString error;
    const auto readers = m_store.readers(certId, error);
    if (!readers)
        return storageFailure(error);
    const bool other = m_profile == CentreProfile::Other;
    if (readers->isEmpty())
        return {200, other ? joinFields({u"4"_s, u"该证未在本中心登记"_s})
                           : joinFields({u"0"_s, u"无此读者"_s})};
    if (other)
        return {200, joinFields({u"1"_s, u""_s, u"已登记"_s, certId})};
    return {200, joinFields(QStringList{u"1"_s, certId} + readers->first())};
}

// Mode 1 lists the open loans with the 15 fields force_lend sent; mode 2 the returned loans
// with the first 14 fields force_ret sent. The second header field is the card number.
CentreReply CentreService::redrSearch(const QStringList &fields)
{
    const QString &mode = fields.at(0);
    const QString &certId = fields.at(1);
    if (mode != u"1"_s && mode != u"2"_s)
        return failureReply(400, u"不支持的查询方式："_s + mode);
    QString error;
    auto loans =
        mode == u"1"_s ? m_store.openLoans(certId, error) : m_store.returnedLoans(certId, error);
    if (!loans)
        return storageFailure(error);
    const bool other = m_profile == CentreProfile::Other;
    for (QStringList &loan : *loans) {
        if (other)
            loan = mode == u"1"_s ? otherOpenLoanEntry(loan) : otherReturnedLoanEntry(loan);
        else if (mode == u"2"_s)
            loan = loan.first(kReturnedLoanListedFields);
    }
    return {200, lookupRecord(QString::number(loans->size()), other ? u"OK"_s : certId, *loans)};
}

CentreReply CentreService::forceLend(const QStringList &fields)
{
    QString error;
    if (!m_store.saveOpenLoan(loanKey(fields), fields, error))
        return storageFailure(error);
    return accepted();
}

CentreReply CentreService::forceRet(const QStringList &fields)
{
    QString error;
    if (!m_store.saveReturnedLoan(loanKey(fields), fields.at(kLendDateField), fields, error))
        return storageFailure(error);
    // A centre of the other kind takes a returned loan as the end of the open loan it was: the
    // reader's open loan of that item lent on the same date is closed.
    if (m_profile == CentreProfile::Other && !closeReturnedOpenLoan(fields, error))
        return storageFailure(error);
    return accepted();
}

// Closes the open loan of the library, item and card sent; the returning worker and the two
// further fields are not kept. A loan the centre does not hold is refused with "0".
CentreReply CentreService::delRet(const QStringList &fields)
{
    QString error;
    const std::optional<LoanKey> key = openLoanNamed(fields, error);
    if (!error.isEmpty())
        return storageFailure(error);
    const std::optional<int> removed = key ? m_store.removeOpenLoan(*key, error) : 0;
    if (!removed)
        return storageFailure(error);
    if (*removed > 0)
        return accepted();
    return {200, m_profile == CentreProfile::Other ? joinFields({u"E17"_s, u"未找到该笔借阅"_s})
                                                   : joinFields({u"0"_s, u"无此借阅记录"_s})};
}

bool CentreService::closeReturnedOpenLoan(const QStringList &fields, QString &error)
{
    const LoanKey key = loanKey(fields);
    const auto loans = m_store.openLoansOfItem(key.libraryId, key.itemNo, error);
    if (!loans)
        return false;
    for (const QStringList &loan : *loans) {
        if (loan.value(1) == key.certId &&
            loan.value(kOpenLoanLendDateField).trimmed() == fields.at(kLendDateField).trimmed())
            return m_store.removeOpenLoan(key, error).has_value();
    }
    return true;
}

std::optional<LoanKey> CentreService::openLoanNamed(const QStringList &fields, QString &error)
{
    if (m_profile == CentreProfile::Reference)
        return loanKey(fields);
    const QString &item = fields.at(0), &token = fields.at(1), &library = fields.at(2);
    const auto loans = m_store.openLoansOfItem(library, item, error);
    if (!loans)
        return std::nullopt;
    for (const QStringList &loan : *loans) {
        if (openLoanToken(library, item, loan.value(1)) == token)
            return LoanKey{library, item, loan.value(1)};
    }
    return std::nullopt;
}

CentreReply CentreService::certRegist(const QStringList &fields)
{
    QString error;
    if (!m_store.saveReader(fields.at(0), fields, error))
        return storageFailure(error);
    return accepted();
}
