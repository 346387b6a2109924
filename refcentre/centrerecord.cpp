/*
 * Splits request payloads into US-separated fields and builds GBK reply bodies closed by GS.
 */
#include "centrerecord.h"

#include "common/text/gbk.h"

std::optional<QStringList> splitPayload(const QString &payload)
{
    // A GS anywhere but the end, or none, rejects the payload.
    if (!payload.endsWith(Framing::GS) || payload.count(Framing::GS) != 1)
        return std::nullopt;
    return splitFields(payload.chopped(1));
}

QString joinFields(const QStringList &fields)
{
    return fields.join(Framing::US);
}

QStringList splitFields(const QString &record)
{
    return record.split(Framing::US);
}

QString lookupRecord(const QString &count, const QString &second, const QList<QStringList> &entries)
{
    QStringList joinedEntries;
    for (const QStringList &entry : entries)
        joinedEntries.append(joinFields(entry));
    QString record = joinFields({count, second});
    // With no entries the record is only the two header fields, with no trailing US.
    if (!joinedEntries.isEmpty())
        record += Framing::US + joinedEntries.join(Framing::RS);
    return record;
}

QByteArray replyBody(const QString &record)
{
    return toGbk(QString(record + Framing::GS));
}
