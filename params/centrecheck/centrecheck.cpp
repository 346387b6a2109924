/*
 * Runs the centre self-test in one pass: it loads the centre parameters, judges the address, asks
 * the centre with GetGeneral of an empty card only when the address is well formed, then counts
 * the readers of the universal-card type. Each step writes its findings into a CentreCheck, and
 * lines() turns that into three display lines. The look-up runs on a TransferChannel with the
 * given deadline and the CA file, and any TransferError it throws becomes NoAnswer with its
 * reason. The reader count saves and restores gSQL, gErr and gLastServerError around its select.
 */
#include "centrecheck.h"

#include "centre/lookups.h"
#include "centre/transfererror.h"
#include "common/database.h"
#include "common/referencedata.h"
#include "common/sqlhelpers.h"
#include "params/cardparams.h"

#include <QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The look-up needs neither MARC texts nor a detail log.
class NoMarcTexts : public MarcTextSource
{
public:
    LoanTexts loanTexts(const QString &) override { return {}; }
};

class NoDetailLog : public DetailLogSink
{
public:
    void writeDetail(const QString &) override {}
};

void askCentre(LibContext &lib, const CentreParams &params, std::chrono::milliseconds timeout,
               CentreCheck &check)
{
    TransferChannel channel;
    channel.setDeadline(timeout);
    channel.setCaFile(lib.gCaFile);
    NoMarcTexts marc;
    NoDetailLog detailLog;
    CentreContext centre{lib, params, channel, marc, detailLog, {}};
    try {
        // Any return counts as Answered, whatever the reply holds; only a thrown TransferError
        // gives NoAnswer.
        GetGeneral(centre, QString(), u"CERT_ID"_s);
        check.answer = CentreCheck::Answer::Answered;
    } catch (const TransferError &error) {
        check.answer = CentreCheck::Answer::NoAnswer;
        check.noAnswerReason = error.reason();
    }
}

// Counts the readers of the universal-card reader type the way a run selects them, leaving
// the session's statement and last error as they were.
void countCardReaders(LibContext &lib, CentreCheck &check)
{
    const QVariant parameter = GetSysPara(lib, 29);
    const std::optional<qint16> type = cardReaderType(parameter);
    // A value of Int type is taken as an unset parameter: readerTypeText stays empty, and
    // readerLine then reports the type as not set.
    const bool empty = parameter.typeId() == QMetaType::Int;
    check.readerTypeText = empty ? QString() : parameter.toString();
    // When the text is not a number, readerTypeCode stays empty and readerLine reports an invalid
    // number; in both cases no count runs and readerCount stays empty.
    if (empty || !type)
        return;
    check.readerTypeCode = readerTypeCode(*type);

    // The select overwrites these three, so they are saved here and put back below, whether the
    // select fails or not.
    const QString sql = lib.gSQL;
    const ErrRecord err = lib.gErr;
    const QString serverError = lib.gLastServerError;
    SelectResult r;
    const QString count = u" select count(*) from reader where redr_type_code = "_s +
                          LIB_SQLQuote(check.readerTypeCode) + u' ';
    // A negative return is a failure, and its description is copied into readerCountError before
    // gErr is restored.
    if (LIB_DB_Select(lib, count, r) < 0)
        check.readerCountError = lib.gErr.ErrDesc;
    else
        check.readerCount = int(r.number(0, 0));
    lib.gSQL = sql;
    lib.gErr = err;
    lib.gLastServerError = serverError;
}

QString addressLine(const CentreCheck &check)
{
    if (check.address.isEmpty())
        return u"中心地址：未设置"_s;
    if (check.addressWellFormed)
        return u"中心地址：格式正确"_s;
    return u"中心地址：格式有误，应为 http:// 或 https:// 地址（"_s + check.address + u"）"_s;
}

QString answerLine(const CentreCheck &check)
{
    switch (check.answer) {
    case CentreCheck::Answer::Answered:
        return u"中心应答：正常"_s;
    case CentreCheck::Answer::NoAnswer:
        return u"中心应答：无应答（"_s + check.noAnswerReason + u"）"_s;
    case CentreCheck::Answer::NotAsked:
        break;
    }
    // Only NotAsked reaches this point, which checkCentre leaves in place when the address fails
    // isCentreAddress.
    return u"中心应答：未检查（地址无效）"_s;
}

QString readerLine(const CentreCheck &check)
{
    // The tests run from the earliest point of failure to the result; for example, code "05" with
    // a count of 12 takes the last return and names both.
    if (check.readerTypeText.isEmpty())
        return u"通用证读者：读者类型未设置"_s;
    if (check.readerTypeCode.isEmpty())
        return u"通用证读者：读者类型不是有效的数字（"_s + check.readerTypeText + u"）"_s;
    if (!check.readerCount)
        return u"通用证读者：查询失败（"_s + check.readerCountError + u"）"_s;
    if (*check.readerCount == 0)
        return u"通用证读者：没有类型为 "_s + check.readerTypeCode + u" 的读者"_s;
    return u"通用证读者：类型为 "_s + check.readerTypeCode + u" 的读者 "_s +
           QString::number(*check.readerCount) + u" 名"_s;
}

} // namespace

QStringList CentreCheck::lines() const
{
    return {addressLine(*this), answerLine(*this), readerLine(*this)};
}

bool isCentreAddress(const QString &address)
{
    const bool hasSpace =
        std::any_of(address.cbegin(), address.cend(), [](QChar c) { return c.isSpace(); });
    if (address.isEmpty() || hasSpace)
        return false;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) &&
           !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasQuery() &&
           !url.hasFragment();
}

CentreCheck checkCentre(LibContext &lib, std::chrono::milliseconds timeout)
{
    CentreCheck check;
    const CentreParams params = loadCentreParams(lib);
    check.address = params.gCentreAddr;
    check.addressWellFormed = isCentreAddress(check.address);
    // Only a well-formed address is asked; otherwise answer stays NotAsked.
    if (check.addressWellFormed)
        askCentre(lib, params, timeout, check);
    // The reader count runs whatever the address and the answer turned out to be.
    countCardReaders(lib, check);
    return check;
}
