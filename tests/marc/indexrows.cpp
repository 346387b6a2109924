/*
 * Builds the SelectResult tables that tests feed to loadIndexParameters. It provides index field
 * rows, numbered stop-word rows, and a ready row set in which only use type 1, MARC type 0 carries
 * field rows.
 */
#include "indexrows.h"

using namespace Qt::Literals::StringLiterals;

SelectResult indexFieldRows(const QList<std::pair<QString, QString>> &groupsAndFields)
{
    SelectResult rows({{u"marc_idx_grp"_s, FieldText},
                       {u"marc_idx_grp_name"_s, FieldText},
                       {u"stopword_flag"_s, FieldDouble},
                       {u"marc_field"_s, FieldText}});
    for (const auto &[group, fields] : groupsAndFields)
        rows.appendRow({group, QString(u"name "_s + group), 1.0, fields});
    return rows;
}

SelectResult stopwordRows(int count)
{
    SelectResult rows({{u"stopword_cont"_s, FieldText}, {u"stopword_type"_s, FieldText}});
    for (int i = 0; i < count; ++i)
        rows.appendRow({QString(u"stop "_s + QString::number(i)), QString::number(i)});
    return rows;
}

IndexParameterRows indexRowsForType0(const QList<std::pair<QString, QString>> &groupsAndFields)
{
    IndexParameterRows rows;
    // fieldRows is indexed by use type first and MARC type second, so [1][0] is use type 1, MARC
    // type 0.
    rows.fieldRows[1][0] = indexFieldRows(groupsAndFields);
    // Four rows, because loadIndexParameters returns -1 when given three.
    rows.stopwordRows = stopwordRows(4);
    return rows;
}
