/*
 * Reads catalogue records and index parameters through the library context, storing each
 * statement's text in gSQL before it runs. ReadMarcRecord selects the header row first. It then
 * selects the record text in the form chosen by the session's unicodeMarc setting and parses it
 * with the matching parser. loadMarcIndexParameters runs eleven selects in a fixed order into
 * IndexParameterRows, then hands them to loadIndexParameters.
 */
#include "marcdatabase.h"

#include "common/report/database.h"
#include "common/report/logfile.h"
#include "common/text/gbk.h"
#include "marcparse.h"
#include "marcsql.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Wide form: the twelve decoded slices of every row, row by row.
std::optional<QString> wideRecordText(LibContext &lib, const QString &no)
{
    const Statement statement = marcWideDataSql(no);
    lib.gSQL = statement.text();
    SelectResult rows;
    // A failed select gives nothing rather than an empty text; ReadMarcRecord then keeps the
    // record without fields.
    if (LIB_DB_SelectMarc(lib, statement, rows) < 0)
        return std::nullopt;
    QString text;
    // Every column of every row is appended in result order: all of row 0's columns, then row 1's.
    for (int r = 0; r < rows.recordCount(); ++r) {
        for (int c = 0; c < rows.fieldCount(); ++c)
            text += rows.text(c, r);
    }
    return text;
}

// Narrow form: marc01, marc02 and marc03 of every row as stored, row by row.
std::optional<QString> narrowRecordText(LibContext &lib, const QString &no)
{
    const Statement statement = marcNarrowDataSql(no);
    lib.gSQL = statement.text();
    SelectResult rows;
    if (LIB_DB_SelectExact(lib, statement, rows) < 0)
        return std::nullopt;
    // Only columns named marc01, marc02 or marc03, in any letter case, are kept, in the order the
    // result lists them.
    QList<int> pieces;
    for (int c = 0; c < rows.fieldCount(); ++c) {
        const QString name = rows.fieldName(c).toLower();
        if (name == u"marc01"_s || name == u"marc02"_s || name == u"marc03"_s)
            pieces.append(c);
    }
    QString text;
    for (int r = 0; r < rows.recordCount(); ++r) {
        for (const int c : pieces)
            text += rows.text(c, r);
    }
    return text;
}

} // namespace

MarcRecord ReadMarcRecord(LibContext &lib, const QString &no)
{
    const Statement statement = marcHeaderSql(no);
    lib.gSQL = statement.text();
    SelectResult header;
    // Without the header select the record comes back default-constructed, with an empty
    // directory.
    if (LIB_DB_Select(lib, statement, header) < 0)
        return {};

    const std::optional<QString> text =
        lib.session.unicodeMarc() ? wideRecordText(lib, no) : narrowRecordText(lib, no);
    MarcRecord record;
    if (text)
        record =
            lib.session.unicodeMarc() ? parseWideMarcRecord(*text) : parseMarcRecord(toGbk(*text));
    // The header is filled even when the text failed. Without a header row, fillMarcHeader also
    // empties the directory and data area.
    fillMarcHeader(record, no, header);
    if (!text)
        record.directory.clear();
    return record;
}

qint16 loadMarcIndexParameters(LibContext &lib, MarcContext &marc)
{
    // Each select leaves its result code in gRet. A negative code stops the load at once with -1,
    // before loadIndexParameters runs, so marc stays unchanged.
    const auto selectInto = [&lib](const QString &sql, SelectResult &rows) {
        lib.gSQL = sql;
        lib.gRet = LIB_DB_Select(lib, lib.gSQL, rows);
        return lib.gRet >= 0;
    };
    IndexParameterRows rows;
    for (int useType = 0; useType < 2; ++useType) {
        for (int marcType = 0; marcType < IndexTable::MarcTypeCount; ++marcType) {
            if (!selectInto(marcIdxParaSql(useType, marcType), rows.fieldRows[useType][marcType]))
                return -1;
        }
    }
    for (int useType = 2; useType < 4; ++useType) {
        if (!selectInto(marcIdxFieldListSql(useType), rows.fieldListRows[useType - 2]))
            return -1;
    }
    if (!selectInto(MarcStopwordSql, rows.stopwordRows))
        return -1;
    // Only rows that fail to load write the log line; a failed select returns without it.
    if (loadIndexParameters(rows, marc.gIndexParameters) < 0) {
        LIB_WriteLogFile(lib, MarcIndexLoadErrorTitle, MarcIndexLoadErrorLog, 0);
        return -1;
    }
    return 0;
}
