/*
 * Keeps field descriptions and rows in memory; text and number read a row by shifting it two slots
 * into the grid that at serves, so any out-of-range access falls back to an empty variant.
 */
#include "selectresult.h"

SelectResult::SelectResult(QList<Field> fields) : m_fields(std::move(fields)) {}

void SelectResult::appendRow(QVariantList values)
{
    // Short rows are padded with invalid values and long ones cut, so each row has one value per
    // field.
    values.resize(m_fields.size());
    m_rows.append(std::move(values));
}

QString SelectResult::fieldName(int field) const
{
    return field >= 0 && field < fieldCount() ? m_fields[field].name : QString();
}

int SelectResult::fieldType(int field) const
{
    return field >= 0 && field < fieldCount() ? m_fields[field].type : 0;
}

QVariant SelectResult::at(int field, int slot) const
{
    if (field < 0 || field >= fieldCount() || slot < 0)
        return {};
    if (slot == 0)
        return m_fields[field].name;
    if (slot == 1)
        return m_fields[field].type;
    const int row = slot - 2;
    return row < recordCount() ? m_rows[row][field] : QVariant();
}

QString SelectResult::text(int field, int row) const
{
    return at(field, row + 2).toString();
}

double SelectResult::number(int field, int row) const
{
    return text(field, row).toDouble();
}
