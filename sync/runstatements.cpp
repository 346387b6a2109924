/*
 * Builds the SQL text a run sends to the library database: the readers to look at, and one
 * reader's current and returned loans. `baseReaderSelect` applies the reader type, the cancelled
 * flag, the library filter and an optional single card. `readerSelect` adds the loan-activity date
 * window on top of it, and `retryReaderSelect` pins it to one card. The two loan selects bind the
 * card as a parameter and quote the local id into a column, so their rows have the shape of the
 * centre's records.
 */
#include "runstatements.h"

#include "centre/centreparams.h"
#include "common/text/sqlhelpers.h"

using namespace Qt::Literals::StringLiterals;

QString baseReaderSelect(const ReaderSelection &selection)
{
    QString sql = u" select cert_id from reader a "
                  u" where a.redr_type_code = "_s +
                  LIB_SQLQuote(readerTypeCode(selection.cardReaderType));
    if (!selection.includeCancelled)
        sql += u" and a.redr_flag = '1' "_s;
    // With no library given, readers whose code02 ends in "-" plus our own id are left out;
    // otherwise only those ending in "-" plus that library are kept.
    if (selection.library.isEmpty())
        sql += u" and a.code02 not like "_s + LIB_SQLQuote(QString(u"%-"_s + selection.localId));
    else
        sql += u" and a.code02 like "_s + LIB_SQLQuote(QString(u"%-"_s + selection.library));
    if (!selection.singleReader.isEmpty())
        sql += u" and a.cert_id = "_s + LIB_SQLQuote(selection.singleReader);
    return sql;
}

QString readerSelect(const ReaderSelection &selection)
{
    const QString sql = baseReaderSelect(selection);
    // A single reader or an empty date skips the window, so a named card is looked at whatever its
    // loan activity.
    if (!selection.singleReader.isEmpty() || selection.since.isEmpty())
        return sql;
    // Loan activity since the date: a loan or return in the history, or a loan made since and
    // still open (new loans appear in lend_lst before any history exists).
    const QString since = LIB_SQLQuote(selection.since);
    // The dates are compared as text on their first ten characters, which orders correctly only
    // for the yyyy-mm-dd form that `since` carries.
    return sql +
           u" and (exists( select 'a' from lend_hist b "
           u"  where a.cert_id=b.cert_id_f "
           u"  and (substr(b.lend_date,1,10)>="_s +
           since + u" or substr(b.ret_date,1,10)>="_s + since +
           u"))"
           u" or exists( select 'a' from lend_lst c "
           u"  where a.cert_id=c.cert_id "
           u"  and substr(c.lend_date,1,10)>="_s +
           since + u"))"_s;
}

QString retryReaderSelect(const ReaderSelection &selection, const QString &certId)
{
    // No date window is added here: a retried card comes back whenever the base selection still
    // matches it, and yields no row once it does not.
    return baseReaderSelect(selection) + u" and a.cert_id = "_s + LIB_SQLQuote(certId);
}

Statement currentLoansSelect(const QString &certId, const QString &localId)
{
    // The empty literals and the 0 fill the positions the centre's 15-column loan record has and
    // this table lacks, keeping each column at the index the comparison reads.
    const QString sql = u" select a.prop_no,a.cert_id,"_s + LIB_SQLQuote(localId) +
                        u"       ,a.location_f,b.marc_rec_no,'','','',b.year,"
                        u"        a.resp_wkr,a.lend_date,a.norm_ret_date,'',0,b.call_no "
                        u" from lend_lst a,item b "
                        u" where a.prop_no = b.prop_no "
                        u" and a.cert_id = ?"_s;
    return {sql, {certId}};
}

Statement loanHistorySelect(const QString &certId, const QString &localId)
{
    // Only loans with a return date count as history; open loans are left to `currentLoansSelect`.
    const QString sql = u" select a.prop_no_f,a.cert_id_f,"_s + LIB_SQLQuote(localId) +
                        u","
                        u"        a.location_f,b.marc_rec_no,'',"
                        u"        '','',b.year,"
                        u"        b.call_no,a.resp_wkr,a.lend_date,"
                        u"        a.ret_wkr,a.ret_date,a.excd_days "
                        u" from lend_hist a,item b "
                        u" where a.prop_no_f = b.prop_no "
                        u" and a.cert_id_f = ?"
                        u" and a.ret_date is not null "_s;
    return {sql, {certId}};
}
