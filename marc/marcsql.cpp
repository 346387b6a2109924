/*
 * Builds the SQL text for reading catalogue records and for loading the index parameters, along
 * with the log title and text written when that load fails. The record statements carry the record
 * number as a bound value. The index parameter statements write their integer arguments into the
 * text through LIB_SQLQuote. The wide data statement splits each of three columns into four dump
 * calls, so each row yields twelve hexadecimal dumps.
 */
#include "marcsql.h"

#include "common/text/sqlhelpers.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// dump(x,16) of one wide column, in slices of 500 characters.
QString dumpSlices(const QString &column)
{
    // There are four dumps per column, covering characters 1–500, 501–1000, 1001–1500 and 1501 to
    // the end; the last slice has no length, so nothing past character 2000 is cut off.
    return u"dump(substr("_s + column + u",1,500),16),dump(substr("_s + column +
           u",501,500),16),dump(substr("_s + column + u",1001,500),16),dump(substr("_s + column +
           u",1501),16)"_s;
}

} // namespace

const QString MarcStopwordSql = u" SELECT stopword_cont,stopword_type "
                                u"   FROM stopword"
                                u"  ORDER BY stopword_type"_s;

const QString MarcIndexLoadErrorTitle = u"系统初始化"_s;
const QString MarcIndexLoadErrorLog =
    u"初始化MARC索引参数出错，请代码管理员检查marc_idx_para数据是否正确。"_s;

Statement marcHeaderSql(const QString &recNo)
{
    return {u" SELECT marc_type, doc_type_code, lang_code, country_code, marc_use_flag, "
            u"cata_oper, cata_date "
            u" FROM marc WHERE marc_rec_no=?"_s,
            {recNo}};
}

Statement marcWideDataSql(const QString &recNo)
{
    // The twelve values come in column order (marc01's four slices, then marc02's, then marc03's),
    // with rows ordered by data_serial.
    return {u"SELECT "_s + dumpSlices(u"marc01"_s) + u',' + dumpSlices(u"marc02"_s) + u',' +
                dumpSlices(u"marc03"_s) +
                u" FROM marc_data WHERE marc_rec_no=? ORDER BY data_serial"_s,
            {recNo}};
}

Statement marcNarrowDataSql(const QString &recNo)
{
    return {u"SELECT * FROM marc_data WHERE marc_rec_no=? ORDER BY data_serial"_s, {recNo}};
}

QString marcIdxParaSql(int useType, int marcType)
{
    // The two integers are quoted into the text rather than bound, and the rows come ordered by
    // index group.
    return u" SELECT marc_idx_grp,marc_idx_grp_name,stopword_flag,marc_field"
           u"   FROM marc_idx_para "
           u"  WHERE marc_type_id="_s +
           LIB_SQLQuote(marcType) + u"    AND use_type="_s + LIB_SQLQuote(useType) +
           u"  ORDER BY marc_idx_grp"_s;
}

QString marcIdxFieldListSql(int useType)
{
    return u"SELECT marc_idx_grp,marc_field FROM marc_idx_para WHERE use_type="_s +
           LIB_SQLQuote(useType);
}
