#pragma once

#include "common/text/framing.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The fields of a request payload, which must end with its only GS; nothing otherwise.
std::optional<QStringList> splitPayload(const QString &payload);

QString joinFields(const QStringList &fields);
QStringList splitFields(const QString &record);

// A look-up reply: the count, a second header field, then the entries separated by RS.
QString lookupRecord(const QString &count, const QString &second,
                     const QList<QStringList> &entries);

// The reply body: the record and its closing GS, in GBK.
QByteArray replyBody(const QString &record);
