/*
 * Runs the centre's two reader look-ups and turns their replies into answers. Each sends a
 * two-field record through sendCentreRequest. The reply then passes to generalInfoAnswer or
 * generalAnswer. Both cut it at GS through lookupRecord, which throws on a non-numeric first
 * field, and return "" when that field is "-1".
 */
#include "lookups.h"

#include "centrerequest.h"
#include "common/text/sqlhelpers.h"
#include "transfererror.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Whether a look-up reply is the centre's refusal: its first field is "-1".
bool refused(const QString &record)
{
    QString fields = record;
    return GetToken(fields, US) == u"-1"_s;
}

} // namespace

QString generalInfoAnswer(const QString &reply)
{
    const QString answer = lookupRecord(reply.trimmed());
    return refused(answer) ? QString() : answer;
}

QString generalAnswer(const QString &reply)
{
    QString answer = lookupRecord(reply.trimmed());
    if (refused(answer))
        return {};
    // Drops the first two fields: "1" US "X" US "rest" gives "rest".
    GetToken(answer, US);
    GetToken(answer, US);
    return answer;
}

QString GetGeneralInfo(CentreContext &centre, const QString &strSearch, qint16 strSearchMode,
                       const std::function<void()> &meanwhile)
{
    const QString record = centreRecord({QString::number(strSearchMode), strSearch});
    const std::optional<QString> reply =
        sendCentreRequest(centre, centreUrl(centre, CentreScript::RedrSearch, record),
                          TransferChannel::Request::Lookup, meanwhile);
    if (!reply)
        return {};
    const QString answer = generalInfoAnswer(*reply);
    // An empty answer here can only be the "-1" refusal, because any other accepted record keeps
    // its non-empty numeric first field.
    if (answer.isEmpty())
        centre.failure = u"中心拒绝查询："_s + replyExcerpt(*reply);
    return answer;
}

QString GetGeneral(CentreContext &centre, const QString &strSearch, const QString &strIN)
{
    const QString record = centreRecord({strIN, strSearch});
    const std::optional<QString> reply =
        sendCentreRequest(centre, centreUrl(centre, CentreScript::CertSearch, record),
                          TransferChannel::Request::Lookup);
    if (!reply)
        return {};
    const QString answer = generalAnswer(*reply);
    // generalAnswer is also empty when the reply has nothing after its first two fields. The
    // refusal is therefore checked again on the reply itself, so that only a "-1" sets the failure
    // text.
    if (answer.isEmpty() && refused(beforeGroupSeparator(*reply)))
        centre.failure = u"中心拒绝查询："_s + replyExcerpt(*reply);
    return answer;
}
