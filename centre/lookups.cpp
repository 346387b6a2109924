#include "lookups.h"

#include "centrerequest.h"
#include "common/sqlhelpers.h"
#include "transfererror.h"

using namespace Qt::Literals::StringLiterals;

QString generalInfoAnswer(const QString &reply)
{
    const QString answer = lookupRecord(reply.trimmed());
    QString fields = answer;
    if (GetToken(fields, US) == u"-1"_s)
        return {};
    return answer;
}

QString generalAnswer(const QString &reply)
{
    QString answer = lookupRecord(reply.trimmed());
    const QString status = GetToken(answer, US);
    GetToken(answer, US);
    if (status == u"-1"_s)
        return {};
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
    return reply ? generalAnswer(*reply) : QString();
}
