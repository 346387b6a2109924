#include "centrerequest.h"

#include "common/gbk.h"
#include "common/sqlhelpers.h"
#include "urlencode.h"

using namespace Qt::Literals::StringLiterals;

DetailLogSink::~DetailLogSink() = default;
MarcTextSource::~MarcTextSource() = default;

QString centreRecord(const QStringList &fields)
{
    return fields.join(US) + GS;
}

QString centreUrl(const CentreContext &centre, const QString &script, const QString &record)
{
    return centre.params.gCentreAddr + script + UrlEncode(record);
}

std::optional<QString> sendCentreRequest(CentreContext &centre, const QString &url)
{
    if (centre.inetGeneral.StillExecuting())
        return std::nullopt;
    return fromGbk(centre.inetGeneral.OpenURL(url)).trimmed();
}

QString beforeGroupSeparator(QString reply)
{
    return GetToken(reply, GS);
}

bool changeAccepted(const std::optional<QString> &reply)
{
    if (!reply)
        return false;
    QString record = beforeGroupSeparator(*reply);
    return GetToken(record, US) == u"1"_s;
}
