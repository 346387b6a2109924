/*
 * Maps a kind number to a text of a record. Kind 0 composes a title from fixed UNIMARC or MARC 21
 * subfields, and uses the index field table only for types 2 and 3. Other kinds map to a table
 * position whose field list GetMarcField evaluates against the record. A position the table lacks
 * gives nothing, while a kind without a position gives an empty text.
 */
#include "marcitem.h"

#include "marcfield.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The position of the index field table that a kind reads; nothing for kinds without text.
std::optional<qsizetype> tablePosition(qint16 kind)
{
    // Kind 0 never reaches here, because GetMarcItem handles it first. Kind 9 and every unlisted
    // kind fall to the default.
    switch (kind) {
    case 1:
    case 11:
        return 2;
    case 2:
    case 13:
        return 4;
    case 3:
        return 8;
    case 4:
        return 7;
    case 5:
    case 12:
        return 3;
    case 6:
        return 9;
    case 7:
        return 6;
    case 8:
        return 10;
    case 10:
        return 1;
    default:
        return std::nullopt;
    }
}

std::optional<QString> tableField(const MarcContext &context, const MarcRecord &record,
                                  qsizetype position)
{
    // GetMarcType always gives 0 to 3, so nullptr comes only from the position. For example,
    // position 10 exists only if some row set had at least 10 rows.
    const IndexEntry *entry =
        context.gIndexParameters.IndexFieldTable.at(position, GetMarcType(record));
    if (!entry)
        return std::nullopt;
    return GetMarcField(record, entry->fieldList);
}

// UNIMARC 200: a, then ".h,i" with both parts or ".h" / ".i" with one, then ":e".
QString unimarcTitle(const MarcRecord &record)
{
    QString title = GetMarcField(record, u"200a"_s);
    const QString h = GetMarcField(record, u"200h"_s);
    const QString i = GetMarcField(record, u"200i"_s);
    const QString e = GetMarcField(record, u"200e"_s);
    // Example: a "T", h "2", i "P", e "S" give "T.2,P:S"; with i alone, "T.P:S".
    if (!h.isEmpty() && !i.isEmpty())
        title += u'.' + h + u',' + i;
    else if (!h.isEmpty())
        title += u'.' + h;
    else if (!i.isEmpty())
        title += u'.' + i;
    if (!e.isEmpty())
        title += u':' + e;
    return title;
}

// MARC 21 245: a, then b, n and p each after one blank.
QString marc21Title(const MarcRecord &record)
{
    QString title = GetMarcField(record, u"245a"_s);
    // Empty subfields add nothing, so no doubled blank appears; a "A" with n "3" gives "A 3".
    for (const QString &code : {u"245b"_s, u"245n"_s, u"245p"_s}) {
        const QString value = GetMarcField(record, code);
        if (!value.isEmpty())
            title += u' ' + value;
    }
    return title;
}

std::optional<QString> composedTitle(const MarcContext &context, const MarcRecord &record)
{
    switch (GetMarcType(record)) {
    case 0:
        return unimarcTitle(record);
    case 1:
        return marc21Title(record);
    default:
        return tableField(context, record, 1);
    }
}

} // namespace

std::optional<QString> GetMarcItem(const MarcContext &context, const MarcRecord &record,
                                   qint16 kind)
{
    if (kind == 0)
        return composedTitle(context, record);
    const std::optional<qsizetype> position = tablePosition(kind);
    // An unmapped kind gives an empty text rather than nothing, so it does not fail the calling
    // operation.
    if (!position)
        return QString();
    return tableField(context, record, *position);
}
