/*
 * Registers a local reader at the centre. BuildReaderRecord runs registrationSelect against the
 * library database and joins the first row's columns into a centre record. RegisterReader sends
 * that record to the registration script and reads the reply with registrationReply. Every outcome
 * goes to the detail log, and each failure leaves a reason in centre.failure.
 */
#include "registration.h"

#include "centrerequest.h"
#include "common/report/database.h"
#include "common/text/sqlhelpers.h"

using namespace Qt::Literals::StringLiterals;

QString registrationSelect(const QString &certId)
{
    // The second column is the first eight characters of the card id. The empty literals fill
    // centre fields that have no local source. Both values pass through LIB_SQLQuote.
    return u" select a.cert_id,"_s + LIB_SQLQuote(certId.left(8)) +
           u","
           u"        a.name,a.sex,a.birthday,a.dept,"
           u"        a.occupation,a.duty,a.education,a.address,"
           u"        a.tele,a.postcode,a.email,'',"
           u"        '','',a.cert_id,a.remark,"
           u"        a.redr_reg_day,a.redr_del_day,a.deposit,a.redr_flag,"
           u"        b.redr_cert_id,b.bgn_date,b.end_date,b.cert_flag,"
           u"        '' "
           u" from reader a,reader_cert b "
           u" where a.cert_id=b.cert_id "
           u" and a.cert_id="_s +
           LIB_SQLQuote(certId);
}

QString BuildReaderRecord(CentreContext &centre, const QString &certId)
{
    LibContext &lib = centre.lib;
    // The statement and its result code go into the shared library state, where later error
    // reporting reads them.
    lib.gSQL = registrationSelect(certId);
    SelectResult reader;
    lib.gRet = LIB_DB_Select(lib, lib.gSQL, reader);
    // A negative result means the select failed; the error text goes to both the log and the
    // failure reason before being cleared.
    if (lib.gRet < 0) {
        centre.detailLog.writeDetail(u"获取中心读者信息失败："_s + lib.gErr.ErrDesc);
        centre.failure = u"读取本地读者信息失败："_s + lib.gErr.ErrDesc;
        lib.gErr.clear(); // reported in the log; a later report must not show it again
        return {};
    }
    // A reader without a card row has nothing to register.
    if (reader.recordCount() == 0) {
        centre.detailLog.writeDetail(u"获取中心读者信息失败：读者证记录不存在，"_s + certId);
        centre.failure = u"读者证记录不存在"_s;
        return {};
    }
    QStringList fields;
    for (int c = 0; c < reader.fieldCount(); ++c)
        fields.append(reader.text(c, 0));
    return centreRecord(fields);
}

qint16 RegisterReader(CentreContext &centre, const QString &certId)
{
    const QString record = BuildReaderRecord(centre, certId);
    // An empty record means BuildReaderRecord has already logged the cause and set the failure
    // text.
    if (record.isEmpty())
        return -1;
    const QString url = centreUrl(centre, CentreScript::CertRegist, record);
    const std::optional<QString> reply =
        sendCentreRequest(centre, url, TransferChannel::Request::Change);
    // The busy reason is already in centre.failure from sendCentreRequest; only the log line is
    // added here.
    if (!reply) {
        centre.detailLog.writeDetail(u"补录中心读者信息失败：网络忙，"_s + certId);
        return -1;
    }
    const RegistrationReply outcome = registrationReply(*reply);
    switch (outcome.status) {
    case RegistrationReply::Accepted:
        centre.detailLog.writeDetail(u"补录中心读者信息成功："_s + certId);
        return 0;
    case RegistrationReply::Refused:
        centre.detailLog.writeDetail(u"补录中心读者信息失败："_s + outcome.reason + u"，"_s +
                                     certId);
        centre.failure = u"中心拒绝注册："_s + outcome.reason;
        return -1;
    case RegistrationReply::Fault:
        break;
    }
    // Reached only by the Fault case, since the other two return inside the switch.
    centre.detailLog.writeDetail(u"补录中心读者信息失败：网络故障，"_s + certId);
    // The wording depends on whether the status field was a number the centre wrote or a reply
    // that is none.
    centre.failure = unacceptedReply(outcome.statusField, *reply);
    return -1;
}

RegistrationReply registrationReply(const QString &reply)
{
    // The registration reply is not cut at GS.
    QString fields = reply.trimmed();
    // For "0" US "no such" GS, the status is "0" and the reason "no such" GS, which
    // beforeGroupSeparator cuts to "no such". A reply of "1" GS keeps status "1" GS and so counts
    // as a fault.
    const QString status = GetToken(fields, US);
    const QString reason = GetToken(fields, US);
    if (status == u"1"_s)
        return {RegistrationReply::Accepted, {}, status};
    // The decision reads field 1 uncut; the reason stops at GS so no separator reaches the log.
    if (status == u"0"_s)
        return {RegistrationReply::Refused, beforeGroupSeparator(reason), status};
    return {RegistrationReply::Fault, {}, status};
}
