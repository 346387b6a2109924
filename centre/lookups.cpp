#include "lookups.h"

#include "centrerequest.h"
#include "common/sqlhelpers.h"

using namespace Qt::Literals::StringLiterals;

QString generalInfoAnswer(const QString &reply)
{
    const QString answer = beforeGroupSeparator(reply.trimmed());
    QString fields = answer;
    if (GetToken(fields, US) == u"-1"_s)
        return {};
    return answer;
}

QString generalAnswer(const QString &reply)
{
    QString answer = beforeGroupSeparator(reply.trimmed());
    const QString status = GetToken(answer, US);
    GetToken(answer, US);
    if (status == u"-1"_s)
        return {};
    return answer;
}

QString GetGeneralInfo(CentreContext &centre, const QString &strSearch, qint16 strSearchMode)
{
    const QString record = centreRecord({QString::number(strSearchMode), strSearch});
    const std::optional<QString> reply =
        sendCentreRequest(centre, centreUrl(centre, CentreScript::RedrSearch, record));
    return reply ? generalInfoAnswer(*reply) : QString();
}

QString GetGeneral(CentreContext &centre, const QString &strSearch, const QString &strIN)
{
    const QString record = centreRecord({strIN, strSearch});
    const std::optional<QString> reply =
        sendCentreRequest(centre, centreUrl(centre, CentreScript::CertSearch, record));
    return reply ? generalAnswer(*reply) : QString();
}
