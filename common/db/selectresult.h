#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Type codes of a select result's fields, the numbers of the library's database client, kept
// because callers compare with them: they rely on 3, 4, 7 and 10. Other kinds (dates, long
// and raw columns) carry other codes and their values are left empty.
enum FieldTypeCode : int
{
    FieldInteger = 3,
    FieldLong = 4,
    FieldDouble = 7,
    FieldDate = 8,
    FieldText = 10,
    FieldLongRaw = 11,
};

// A whole select result held in memory: the record and field counts and a grid addressed by
// (field, slot) whose slots 0 and 1 hold the field names and type codes and whose slots from 2
// on hold the rows. Text values are right-trimmed ("" for NULL); numbers are held as their exact
// decimal text ("123456789012345678", "12.5"; "0" for NULL), so that no digit is lost.
class SelectResult
{
public:
    struct Field
    {
        QString name;
        int type = 0;
    };

    SelectResult() = default;
    explicit SelectResult(QList<Field> fields);

    // Appends one row whose values are already stored by type (one value per field).
    void appendRow(QVariantList values);

    int recordCount() const { return int(m_rows.size()); }
    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int field) const;
    int fieldType(int field) const;

    // The grid: slot 0 name, slot 1 type code, slot 2 + r the value of row r. Anything outside
    // the filled grid reads as an empty (invalid) value.
    QVariant at(int field, int slot) const;

    // Row r counted from 0; outside the grid "" and 0. text is the value as held (a number's
    // exact text); number reads it as a double, for counts and flags only.
    QString text(int field, int row) const;
    double number(int field, int row) const;

private:
    QList<Field> m_fields;
    QList<QVariantList> m_rows;
};
