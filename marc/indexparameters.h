#pragma once

#include "common/db/selectresult.h"

#include <QList>
#include <QString>

#include <array>

// One row of marc_idx_para.
struct IndexEntry
{
    QString group;     // marc_idx_grp, 2 characters
    QString fieldList; // marc_field, a field list for GetMarcField
    QString groupName; // marc_idx_grp_name
    qint16 stopwordFlag = 0;
};

// Index entries addressed (position, MARC type code 0-3). Position p holds row p of that MARC
// type's rows in marc_idx_grp order; entries without a row are blank.
class IndexTable
{
public:
    static constexpr qint16 MarcTypeCount = 4;

    // The number of positions; valid positions are 0 .. positionCount() - 1.
    qsizetype positionCount() const { return m_positions.size(); }
    // Grows or shrinks to count positions, keeping the entries that stay.
    void resize(qsizetype count);
    void set(qsizetype position, qint16 marcType, IndexEntry entry);
    // nullptr for a position or MARC type outside the table.
    const IndexEntry *at(qsizetype position, qint16 marcType) const;

private:
    QList<std::array<IndexEntry, MarcTypeCount>> m_positions;
};

// The index parameters of the catalogue, loaded once at start-up.
struct IndexParameters
{
    IndexTable useType0Table;
    IndexTable IndexFieldTable; // use type 1, the one GetMarcItem reads
    // The largest row count of any (use type, MARC type) pair; the tables reach this position.
    qsizetype bound = 0;
    // Use types 2 and 3: the marc_field of the last row, and every marc_field followed by ",".
    std::array<QString, 2> lastField;
    std::array<QString, 2> fieldListText;
    std::array<QString, 4> stopwords;
};

// The selected rows the index parameters are loaded from, one result per statement of
// marcsql.h, each with its columns in statement order.
struct IndexParameterRows
{
    // [use type 0 or 1][MARC type 0-3]: marc_idx_grp, marc_idx_grp_name, stopword_flag, marc_field.
    std::array<std::array<SelectResult, IndexTable::MarcTypeCount>, 2> fieldRows;
    // Use types 2 and 3: marc_idx_grp, marc_field.
    std::array<SelectResult, 2> fieldListRows;
    // stopword_cont, stopword_type.
    SelectResult stopwordRows;
};

// Loads the index parameters from rows already selected. 0 on success; -1 when the rows cannot
// be loaded (fewer than four stop words, a stop-word flag outside the 16-bit range), out then
// unchanged: the caller writes MarcIndexLoadErrorLog and start-up stops.
qint16 loadIndexParameters(const IndexParameterRows &rows, IndexParameters &out);
