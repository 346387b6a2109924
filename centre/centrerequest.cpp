/*
 * Builds centre request records and URLs, sends them over the context's transfer channel, and
 * classifies replies by their first field. centreRecord and centreUrl produce the request.
 * sendCentreRequest decodes the GBK reply. lookupRecord, changeRefusal and unacceptedReply judge
 * the reply, using replyExcerpt to quote it in failure texts.
 */
#include "centrerequest.h"

#include "common/text/gbk.h"
#include "common/text/sqlhelpers.h"
#include "transfererror.h"
#include "urlencode.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

DetailLogSink::~DetailLogSink() = default;
MarcTextSource::~MarcTextSource() = default;

namespace {

QString withoutFraming(QString value)
{
    value.remove(US);
    value.remove(RS);
    value.remove(GS);
    return value;
}

} // namespace

QString centreRecord(const QStringList &fields)
{
    QStringList values;
    values.reserve(fields.size());
    for (const QString &field : fields)
        values.append(withoutFraming(field));
    // For {"a","b"} the result is "a" US "b" GS; an empty list gives just GS.
    return values.join(US) + GS;
}

QString travelledValue(const QString &value)
{
    // The round trip through GBK shows the caller exactly the text the centre will store, with
    // unencodable characters already replaced.
    return fromGbk(toGbk(withoutFraming(value)));
}

QString centreUrl(const CentreContext &centre, const QString &script, const QString &record)
{
    return centre.params.gCentreAddr + script + UrlEncode(record);
}

std::optional<QString> sendCentreRequest(CentreContext &centre, const QString &url,
                                         TransferChannel::Request kind,
                                         const std::function<void()> &meanwhile)
{
    // The busy check returns before OpenURL, so nothing goes out and the caller gets a reported
    // failure rather than an exception.
    if (centre.inetGeneral.StillExecuting()) {
        centre.failure = u"传输通道忙，请求未发出"_s;
        return std::nullopt;
    }
    // The reply bytes are decoded as GBK before trimming, so the blanks removed are decoded
    // characters.
    return fromGbk(centre.inetGeneral.OpenURL(url, kind, meanwhile)).trimmed();
}

QString beforeGroupSeparator(QString reply)
{
    return GetToken(reply, GS);
}

bool isCentreNumber(const QString &field)
{
    // A lone "-" leaves no digits and is refused, as is "" or "+1"; "-12" passes.
    const QStringView digits = QStringView(field).sliced(field.startsWith(u'-') ? 1 : 0);
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(),
                                            [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString lookupRecord(const QString &reply)
{
    const QString record = beforeGroupSeparator(reply);
    QString fields = record;
    // The first field is taken from a copy, so the returned record still starts with it; blanks
    // around the field are tolerated here but not in changeRefusal.
    if (!isCentreNumber(GetToken(fields, US).trimmed()))
        throw TransferError(TransferError::Cause::BadReply,
                            u"中心应答无法识别："_s + replyExcerpt(reply));
    return record;
}

std::optional<QString> changeRefusal(const QString &reply)
{
    QString record = beforeGroupSeparator(reply);
    const QString status = GetToken(record, US);
    // The comparison is exact, so " 1" or "1.0" counts as not accepted.
    if (status == u"1"_s)
        return std::nullopt;
    return unacceptedReply(status, reply);
}

QString unacceptedReply(const QString &status, const QString &reply)
{
    return (isCentreNumber(status) ? u"中心未接受："_s : u"中心应答无法识别："_s) +
           replyExcerpt(reply);
}
