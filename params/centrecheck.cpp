#include "centrecheck.h"

#include "centre/centreparams.h"
#include "centre/centrerequest.h"
#include "centre/transfererror.h"
#include "common/report/database.h"
#include "common/report/referencedata.h"
#include "common/report/sysparams.h"
#include "common/text/sqlhelpers.h"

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

CentreAnswer abnormal(const QString &reason)
{
    return {CentreAnswer::Verdict::Abnormal, reason};
}

// What a look-up reply says: normal unless its first field is -1, the centre's refusal, whose
// text is the reason. A reply whose first field is no number throws TransferError.
CentreAnswer judgeReply(const QString &reply)
{
    QString fields = lookupRecord(reply);
    if (GetToken(fields, US).trimmed() != u"-1"_s)
        return {CentreAnswer::Verdict::Normal, {}};
    const QString text = replyExcerpt(fields);
    return abnormal(text.isEmpty() ? u"中心拒绝查询，未说明原因"_s : u"中心拒绝查询："_s + text);
}

// Counts the readers of the universal-card reader type the way a run selects them, leaving
// the session's statement and last error as they were.
void countCardReaders(LibContext &lib, CentreCheck &check)
{
    const QVariant parameter = GetSysPara(lib, SysPara::CardReaderType);
    const std::optional<qint16> type = cardReaderType(parameter);
    const bool empty = parameter.typeId() == QMetaType::Int;
    check.readerTypeText = empty ? QString() : parameter.toString();
    if (empty || !type)
        return;
    check.readerTypeCode = readerTypeCode(*type);

    // On the session itself: a check leaves the library's record of statements and errors as
    // it was.
    SelectResult r;
    const QString count = u" select count(*) from reader where redr_type_code = "_s +
                          LIB_SQLQuote(check.readerTypeCode) + u' ';
    if (!lib.session.select(Statement{count, {}}, r, TextValues::Trimmed))
        check.readerCountError = lib.session.lastFailure().text;
    else
        check.readerCount = int(r.number(0, 0));
}

} // namespace

QString CentreCheck::addressLine() const
{
    if (address.isEmpty())
        return u"中心地址：未设置"_s;
    if (addressWellFormed)
        return u"中心地址：格式正确"_s;
    return u"中心地址：格式有误，应为 http:// 或 https:// 地址（"_s + address + u"）"_s;
}

QString CentreCheck::answerLine() const
{
    switch (answer.verdict) {
    case CentreAnswer::Verdict::Normal:
        return u"中心应答：正常"_s;
    case CentreAnswer::Verdict::Abnormal:
        return u"中心应答：异常（"_s + answer.reason + u"）"_s;
    case CentreAnswer::Verdict::NotAsked:
        break;
    }
    return u"中心应答：未检测"_s;
}

QString CentreCheck::readerLine() const
{
    if (readerTypeText.isEmpty())
        return u"通用证读者：读者类型未设置"_s;
    if (readerTypeCode.isEmpty())
        return u"通用证读者：读者类型不是有效的数字（"_s + readerTypeText + u"）"_s;
    if (!readerCount)
        return u"通用证读者：查询失败（"_s + readerCountError + u"）"_s;
    if (*readerCount == 0)
        return u"通用证读者：没有类型为 "_s + readerTypeCode + u" 的读者"_s;
    return u"通用证读者：类型为 "_s + readerTypeCode + u" 的读者 "_s +
           QString::number(*readerCount) + u" 名"_s;
}

QStringList CentreCheck::lines() const
{
    return {addressLine(), answerLine(), readerLine()};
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

CentreCheck checkCentreParameters(LibContext &lib)
{
    CentreCheck check;
    check.address = loadCentreParams(lib).gCentreAddr;
    check.addressWellFormed = isCentreAddress(check.address);
    countCardReaders(lib, check);
    return check;
}

CentreAnswer askCentre(LibContext &lib, std::chrono::milliseconds deadline,
                       std::function<bool()> keepWaiting)
{
    const CentreParams params = loadCentreParams(lib);
    if (params.gCentreAddr.isEmpty())
        return abnormal(u"中心地址未设置，未发出请求"_s);
    if (!isCentreAddress(params.gCentreAddr))
        return abnormal(u"中心地址格式有误，未发出请求"_s);

    TransferChannel channel;
    channel.setDeadline(deadline);
    channel.setCaFile(lib.config->caFile);
    channel.setKeepWaiting(std::move(keepWaiting));
    NoMarcTexts marc;
    NoDetailLog detailLog;
    CentreContext centre{lib, params, channel, marc, detailLog, {}};
    // The look-up of GetGeneral, whose answer cannot tell a refusal from an unknown card.
    const QString url =
        centreUrl(centre, CentreScript::CertSearch, centreRecord({u"CERT_ID"_s, QString()}));
    try {
        const std::optional<QString> reply =
            sendCentreRequest(centre, url, TransferChannel::Request::Lookup);
        return reply ? judgeReply(*reply) : abnormal(centre.failure);
    } catch (const TransferError &error) {
        return abnormal(error.reason());
    }
}
