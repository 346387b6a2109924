#pragma once

#include "centrecontext.h"

#include <QString>
#include <QStringList>

#include <optional>

// The script paths of the centre.
namespace CentreScript {
inline const QString RedrSearch = QStringLiteral("/general/redrsearch.php?strChr=");
inline const QString CertSearch = QStringLiteral("/general/certsearch.php?strChr=");
inline const QString ForceLend = QStringLiteral("/general/force_lend.php?strChr=");
inline const QString ForceRet = QStringLiteral("/general/force_ret.php?strChr=");
inline const QString DelRet = QStringLiteral("/general/del_ret.php?strChr=");
inline const QString CertRegist = QStringLiteral("/general/certregist.php?strChr=");
} // namespace CentreScript

// A payload record: the fields joined by US, then GS.
QString centreRecord(const QStringList &fields);

// The request URL of a script and a payload record.
QString centreUrl(const CentreContext &centre, const QString &script, const QString &record);

// Sends one request and returns the reply trimmed of blanks, or nothing when the channel is
// busy (nothing sent). Throws TransferError when no reply arrives.
std::optional<QString> sendCentreRequest(CentreContext &centre, const QString &url);

// The useful part of a reply: the text before its first GS.
QString beforeGroupSeparator(QString reply);

// Whether a change request was accepted: field 1 of the reply cut at GS is exactly "1".
bool changeAccepted(const std::optional<QString> &reply);
