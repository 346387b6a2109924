#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The centre's record framing, shared by requests and replies: fields are separated by US,
// the entries of a list reply by RS, and a record ends with GS.
namespace Framing {
inline constexpr QChar Us{0x1F};
inline constexpr QChar Rs{0x1E};
inline constexpr QChar Gs{0x1D};
} // namespace Framing

// The fields of a request payload, which must end with its only GS; nothing otherwise.
std::optional<QStringList> splitPayload(const QString &payload);

QString joinFields(const QStringList &fields);
QStringList splitFields(const QString &record);

// A look-up reply: the count, a second header field, then the entries separated by RS.
QString lookupRecord(const QString &count, const QString &second,
                     const QList<QStringList> &entries);

// The reply body: the record and its closing GS, in GBK.
QByteArray replyBody(const QString &record);
