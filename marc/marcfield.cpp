#include "marcfield.h"

#include "common/sqlhelpers.h"
#include "textfields.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Where a look-up stands: the next directory index to examine and the next character position
// (1-based) inside the current field. Both start afresh for every field code.
struct MarcCursors
{
    qint32 FieldCursor = 0;
    qint32 SubfieldCursor = 1;
};

bool isEmbeddedCode(const QString &code, qint16 marcType)
{
    if (code.size() != 8 || marcType != 0)
        return false;
    bool ok = false;
    const int tag = code.left(3).toInt(&ok);
    return ok && code[0].isDigit() && tag > 400 && tag < 500;
}

// The field without indicators, every subfield mark and its code turned into one blank.
QString wholeFieldText(const QString &field)
{
    QString text;
    text.reserve(field.size());
    for (qsizetype i = 2; i < field.size(); ++i) {
        text.append(field[i] == MarcSubfieldMark ? u' ' : field[i]);
        if (field[i] == MarcSubfieldMark)
            ++i;
    }
    return trimSpaces(text);
}

// One field list evaluated against one record.
class FieldLookup
{
public:
    explicit FieldLookup(const MarcRecord &record)
        : m_record(record), m_marcType(GetMarcType(record))
    {}

    QString evaluate(const QString &code);

private:
    QString wholeFieldByTag(const QString &tag);
    QString fieldByTagForSubfield(const QString &tag);
    QString subfieldValue(const QString &field, const QString &code);
    QString tagAndSubfield(const QString &tag, const QString &code);
    QString wholeField(const QString &tag);
    QString embedded(const QString &code);

    const MarcRecord &m_record;
    const qint16 m_marcType;
    MarcCursors m_cursors;
};

QString FieldLookup::evaluate(const QString &code)
{
    m_cursors = MarcCursors();
    if (code.size() == 3)
        return wholeField(code);
    if (isEmbeddedCode(code, m_marcType))
        return embedded(code);
    return tagAndSubfield(code.left(3), code.mid(3, 1));
}

// The text of the next field tagged tag; the cursor moves past it.
QString FieldLookup::wholeFieldByTag(const QString &tag)
{
    const qsizetype count = m_record.directory.size();
    while (m_cursors.FieldCursor < count) {
        const qint32 k = m_cursors.FieldCursor++;
        if (m_record.directory[k].tag == tag)
            return m_record.fieldText(k);
    }
    return {};
}

// The text of the next field tagged tag; the cursor stays on it.
QString FieldLookup::fieldByTagForSubfield(const QString &tag)
{
    const qsizetype count = m_record.directory.size();
    for (; m_cursors.FieldCursor < count; ++m_cursors.FieldCursor) {
        if (m_record.directory[m_cursors.FieldCursor].tag == tag)
            return m_record.fieldText(m_cursors.FieldCursor);
    }
    return {};
}

// The value after the first subfield mark followed by code, from SubfieldCursor on, up to the
// next mark. A one-character code moves SubfieldCursor on, so a further call finds the next
// occurrence.
QString FieldLookup::subfieldValue(const QString &field, const QString &code)
{
    const QString rest = field.mid(m_cursors.SubfieldCursor - 1);
    const qsizetype mark = rest.indexOf(MarcSubfieldMark + code);
    if (mark < 0)
        return {};
    const qsizetype valueStart = mark + 1 + code.size();
    const qsizetype next = rest.indexOf(MarcSubfieldMark, valueStart);
    if (code.size() == 1)
        m_cursors.SubfieldCursor += qint32(next >= 0 ? next : valueStart + 2);
    return next >= 0 ? rest.mid(valueStart, next - valueStart) : rest.mid(valueStart);
}

QString FieldLookup::tagAndSubfield(const QString &tag, const QString &code)
{
    for (;;) {
        QString field = fieldByTagForSubfield(tag);
        if (tag <= u"009"_s) {
            m_cursors.SubfieldCursor = 1;
            ++m_cursors.FieldCursor;
            // A control field has no subfields: a stray mark goes, since separators would break
            // the framing of the request that carries the text to the centre.
            return field.remove(MarcSubfieldMark);
        }
        field.remove(0, 2);
        if (field.isEmpty()) {
            m_cursors = MarcCursors();
            return {};
        }
        const QString value = subfieldValue(field, code);
        if (!value.isEmpty())
            return value;
        ++m_cursors.FieldCursor;
        m_cursors.SubfieldCursor = 1;
    }
}

QString FieldLookup::wholeField(const QString &tag)
{
    const QString field = wholeFieldByTag(tag);
    return field.isEmpty() ? QString() : wholeFieldText(field);
}

QString FieldLookup::embedded(const QString &code)
{
    const QString head = code.mid(3, 4);
    const QString tail = MarcSubfieldMark + code.mid(7);
    const QString field = wholeFieldByTag(code.left(3));
    QString value = subfieldValue(field, head + u"1 "_s + tail);
    if (value.isEmpty()) {
        m_cursors.SubfieldCursor = 1;
        value = subfieldValue(field, head + u"10"_s + tail);
    }
    m_cursors.SubfieldCursor = 1;
    return value;
}

} // namespace

QString GetMarcField(const MarcRecord &record, const QString &fieldList)
{
    FieldLookup lookup(record);
    QString list = fieldList;
    while (!trimSpaces(list).isEmpty()) {
        const QString value = lookup.evaluate(GetToken(list, u","_s));
        if (!value.isEmpty())
            return value;
    }
    return {};
}
