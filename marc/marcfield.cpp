#include "marcfield.h"

#include "textfields.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Where a look-up stands: the next directory index to examine and the next character position
// (1-based) inside the current field. Both start afresh for every field code.
struct MarcCursors
{
    qint32 FieldCursor = 0;
    qint32 SubfieldCursor = 1;
};

bool isEmbeddedCode(QStringView code, qint16 marcType)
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

    QString evaluate(QStringView code);

private:
    QString wholeFieldByTag(QStringView tag);
    QString fieldByTagForSubfield(QStringView tag);
    QString subfieldValue(QStringView field, QStringView code);
    QString tagAndSubfield(QStringView tag, QStringView code);
    QString wholeField(QStringView tag);
    QString embedded(QStringView code);

    const MarcRecord &m_record;
    const qint16 m_marcType;
    MarcCursors m_cursors;
};

QString FieldLookup::evaluate(QStringView code)
{
    m_cursors = MarcCursors();
    if (code.size() == 3)
        return wholeField(code);
    if (isEmbeddedCode(code, m_marcType))
        return embedded(code);
    return tagAndSubfield(code.left(3), code.mid(3, 1));
}

// The text of the next field tagged tag; the cursor moves past it.
QString FieldLookup::wholeFieldByTag(QStringView tag)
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
QString FieldLookup::fieldByTagForSubfield(QStringView tag)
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
QString FieldLookup::subfieldValue(QStringView field, QStringView code)
{
    const QStringView rest = field.mid(m_cursors.SubfieldCursor - 1);
    qsizetype mark = rest.indexOf(MarcSubfieldMark);
    while (mark >= 0 && rest.mid(mark + 1, code.size()) != code)
        mark = rest.indexOf(MarcSubfieldMark, mark + 1);
    if (mark < 0)
        return {};
    const qsizetype valueStart = mark + 1 + code.size();
    const qsizetype next = rest.indexOf(MarcSubfieldMark, valueStart);
    if (code.size() == 1)
        m_cursors.SubfieldCursor += qint32(next >= 0 ? next : valueStart + 2);
    return (next >= 0 ? rest.mid(valueStart, next - valueStart) : rest.mid(valueStart)).toString();
}

QString FieldLookup::tagAndSubfield(QStringView tag, QStringView code)
{
    for (;;) {
        QString field = fieldByTagForSubfield(tag);
        if (tag <= u"009") {
            m_cursors.SubfieldCursor = 1;
            ++m_cursors.FieldCursor;
            // A control field has no subfields: a stray mark goes, since separators would break
            // the framing of the request that carries the text to the centre.
            return field.remove(MarcSubfieldMark);
        }
        const QStringView subfields = QStringView(field).mid(2);
        if (subfields.isEmpty()) {
            m_cursors = MarcCursors();
            return {};
        }
        const QString value = subfieldValue(subfields, code);
        if (!value.isEmpty())
            return value;
        ++m_cursors.FieldCursor;
        m_cursors.SubfieldCursor = 1;
    }
}

QString FieldLookup::wholeField(QStringView tag)
{
    const QString field = wholeFieldByTag(tag);
    return field.isEmpty() ? QString() : wholeFieldText(field);
}

QString FieldLookup::embedded(QStringView code)
{
    const QString head = code.mid(3, 4).toString();
    const QString tail = MarcSubfieldMark + code.mid(7);
    const QString field = wholeFieldByTag(code.left(3));
    QString value = subfieldValue(field, QString(head + u"1 "_s + tail));
    if (value.isEmpty()) {
        m_cursors.SubfieldCursor = 1;
        value = subfieldValue(field, QString(head + u"10"_s + tail));
    }
    m_cursors.SubfieldCursor = 1;
    return value;
}

} // namespace

QString GetMarcField(const MarcRecord &record, const QString &fieldList)
{
    FieldLookup lookup(record);
    // The codes one after another, up to the first comma each, while anything but blanks is left.
    QStringView list(fieldList);
    while (std::any_of(list.begin(), list.end(), [](QChar c) { return c != u' '; })) {
        const qsizetype comma = list.indexOf(u',');
        const QStringView code = comma < 0 ? list : list.first(comma);
        list = comma < 0 ? QStringView() : list.sliced(comma + 1);
        const QString value = lookup.evaluate(code);
        if (!value.isEmpty())
            return value;
    }
    return {};
}
