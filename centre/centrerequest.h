#pragma once

#include "centrecontext.h"

#include <QString>
#include <QStringList>

#include <functional>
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

// A payload record: the fields joined by US, then GS. A framing character inside a value
// (US, RS or GS) is removed first: it would shift or cut the record at the centre.
QString centreRecord(const QStringList &fields);

// A value as the centre receives it inside a record: framing characters removed, and a
// character GBK lacks turned into "?".
QString travelledValue(const QString &value);

// The request URL of a script and a payload record.
QString centreUrl(const CentreContext &centre, const QString &script, const QString &record);

// Sends one request and returns the reply trimmed of blanks, or nothing when the channel is
// busy (nothing sent; centre.failure says so). Throws TransferError when no usable reply
// arrives. meanwhile runs while the request is out (see TransferChannel::OpenURL).
std::optional<QString> sendCentreRequest(CentreContext &centre, const QString &url,
                                         TransferChannel::Request kind,
                                         const std::function<void()> &meanwhile = {});

// The useful part of a reply: the text before its first GS.
QString beforeGroupSeparator(QString reply);

// Whether a field is a number as the centre writes one: an optional minus sign and digits.
bool isCentreNumber(const QString &field);

// The reply record of a look-up, cut at its first GS; throws TransferError (BadReply) when its
// first field is not a number, which no well-formed look-up reply has.
QString lookupRecord(const QString &reply);

// What a change reply says: nothing when the centre accepted the change (field 1 of the reply
// cut at GS is exactly "1"), otherwise why it did not, with what the centre answered.
std::optional<QString> changeRefusal(const QString &reply);

// Why a reply with this first field was not taken as a success: the centre's answer, or a
// reply that is none.
QString unacceptedReply(const QString &status, const QString &reply);
