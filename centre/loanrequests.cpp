/*
 * Sends loan changes to the centre: an open loan, a returned loan, and the closing of a loan
 * returned at this library. Each request builds one centre record from a select row or a look-up
 * table entry. The record gets the local library id, the location name, the MARC texts and worker
 * ids added. sendChange then maps the reply to 0 or -1, leaving any refusal text in
 * centre.failure.
 */
#include "loanrequests.h"

#include "centrerequest.h"
#include "common/report/referencedata.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString worker(const CentreContext &centre, const QString &number)
{
    // A worker number "0012" with local id "L01" becomes "0012-L01", so the centre can tell which
    // library's staff acted.
    return number + u'-' + centre.params.gLocalId;
}

qint16 sendChange(CentreContext &centre, const QString &script, const QString &record,
                  const std::function<void()> &meanwhile = {})
{
    const auto reply = sendCentreRequest(centre, centreUrl(centre, script, record),
                                         TransferChannel::Request::Change, meanwhile);
    // A busy channel already left its reason in centre.failure inside sendCentreRequest.
    if (!reply)
        return -1;
    const std::optional<QString> refusal = changeRefusal(*reply);
    if (!refusal)
        return 0;
    centre.failure = *refusal;
    return -1;
}

} // namespace

qint16 UploadLend(CentreContext &centre, const SelectResult &loans, qint16 r,
                  const std::function<void()> &meanwhile)
{
    // Reads slot c of row r of the select as text.
    const auto column = [&loans, r](int c) { return loans.text(c, r); };
    // Column 4 holds the MARC record number the texts are looked up by.
    const LoanTexts texts = centre.marc.loanTexts(column(4));
    // Fifteen fields in all. Column 2 is replaced by the local id, column 3 by the location name,
    // columns 5 to 7 by the MARC texts and column 9 by the worker id. Slots 12 and 13 are sent as
    // "" and "0" whatever the select holds.
    const QString record = centreRecord({
        column(0),
        column(1),
        centre.params.gLocalId,
        LocationName(centre.lib, column(3)),
        column(4),
        texts.title,
        texts.text1,
        texts.text3,
        column(8),
        worker(centre, column(9)),
        column(10),
        column(11),
        u""_s,
        u"0"_s,
        column(14),
    });
    return sendChange(centre, CentreScript::ForceLend, record, meanwhile);
}

qint16 UploadLendHistory(CentreContext &centre, const SelectResult &history, qint16 r,
                         const std::function<void()> &meanwhile)
{
    // Every column of the statement travels, in statement order, with a few rewritten.
    QStringList fields;
    for (int c = 0; c < history.fieldCount(); ++c)
        fields.append(history.text(c, r));
    // value returns "" when the row has fewer than five columns, so a short statement still gets
    // texts looked up for an empty number.
    const LoanTexts texts = centre.marc.loanTexts(fields.value(4));
    // Columns past the row's width are skipped, so a narrower statement is sent as it is rather
    // than padded.
    const auto rewrite = [&fields](int c, const QString &value) {
        if (c < fields.size())
            fields[c] = value;
    };
    rewrite(3, LocationName(centre.lib, fields.value(3)));
    rewrite(5, texts.title);
    rewrite(6, texts.text1);
    rewrite(7, texts.text3);
    rewrite(10, worker(centre, fields.value(10)));
    rewrite(12, worker(centre, fields.value(12)));
    return sendChange(centre, CentreScript::ForceRet, centreRecord(fields), meanwhile);
}

qint16 ClearReturnedLend(CentreContext &centre, const CentreLoanTable &loans, qint16 i)
{
    // An index outside the table yields an empty entry, and the record then carries empty first
    // two fields.
    const QStringList entry = loans.value(i);
    const QString record = centreRecord({entry.value(0), entry.value(1), centre.params.gLocalId,
                                         u"SYS-"_s + centre.params.gLocalId, u"0"_s, u"0"_s});
    return sendChange(centre, CentreScript::DelRet, record);
}
