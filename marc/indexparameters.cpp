/*
 * Builds IndexParameters from rows already selected. It fills one IndexTable per use type 0 and 1,
 * one MARC type at a time, then adds the field lists of use types 2 and 3 and the first four stop
 * words. All of this goes into a local object that replaces out only at the end, so any failure
 * leaves out as it was.
 */
#include "indexparameters.h"

#include "textfields.h"

#include <cmath>
#include <optional>

namespace {

constexpr qsizetype StopwordCount = 4;

std::optional<qint16> smallInteger(double value)
{
    // Rounds to the nearest integer, ties to even in the default rounding mode. The negated test
    // also rejects NaN, since every comparison with it is false. For example, 2.5 gives 2 and
    // 40000.0 gives nothing.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return std::nullopt;
    return qint16(rounded);
}

qint16 loadFieldRows(const SelectResult &rows, qint16 marcType, IndexTable &table, qsizetype &bound)
{
    const qsizetype count = rows.recordCount();
    bound = std::max(bound, count);
    // bound only grows, so a table resized early may end shorter than bound + 1 when a later MARC
    // type has more rows.
    table.resize(bound + 1);
    for (int r = 0; r < count; ++r) {
        const std::optional<qint16> flag = smallInteger(rows.number(2, r));
        if (!flag)
            return -1;
        table.set(r, marcType,
                  {fixedText(rows.text(0, r), 2), rows.text(3, r), rows.text(1, r), *flag});
    }
    return 0;
}

void loadFieldList(const SelectResult &rows, QString &lastField, QString &fieldListText)
{
    // Column 1 is marc_field. With rows A and B, lastField is B and fieldListText is "A,B,"; with
    // no rows both stay as they were.
    for (int r = 0; r < rows.recordCount(); ++r) {
        lastField = rows.text(1, r);
        fieldListText += lastField + u',';
    }
}

} // namespace

void IndexTable::resize(qsizetype count)
{
    m_positions.resize(count);
}

void IndexTable::set(qsizetype position, qint16 marcType, IndexEntry entry)
{
    if (position >= 0 && position < positionCount() && marcType >= 0 && marcType < MarcTypeCount)
        m_positions[position][marcType] = std::move(entry);
}

const IndexEntry *IndexTable::at(qsizetype position, qint16 marcType) const
{
    if (position < 0 || position >= positionCount() || marcType < 0 || marcType >= MarcTypeCount)
        return nullptr;
    return &m_positions[position][marcType];
}

qint16 loadIndexParameters(const IndexParameterRows &rows, IndexParameters &out)
{
    IndexParameters loaded;
    for (qsizetype useType = 0; useType < 2; ++useType) {
        IndexTable &table = useType == 0 ? loaded.useType0Table : loaded.IndexFieldTable;
        for (qint16 marcType = 0; marcType < IndexTable::MarcTypeCount; ++marcType) {
            if (loadFieldRows(rows.fieldRows[useType][marcType], marcType, table, loaded.bound) !=
                0)
                return -1;
        }
    }
    for (qsizetype i = 0; i < 2; ++i)
        loadFieldList(rows.fieldListRows[i], loaded.lastField[i], loaded.fieldListText[i]);
    // Fewer than four rows fail the load; rows after the fourth are ignored.
    if (rows.stopwordRows.recordCount() < StopwordCount)
        return -1;
    for (int r = 0; r < StopwordCount; ++r)
        loaded.stopwords[r] = rows.stopwordRows.text(0, r);
    out = std::move(loaded);
    return 0;
}
