/*
 * Builds an ISO 2709 record in GBK bytes: each add call encodes one field with its terminator and
 * queues it in call order, and record() lays out the queued fields, deriving the directory entries
 * and the leader's numbers from their byte sizes before turning the bytes back into text.
 */
#include "iso2709.h"

#include "common/text/gbk.h"

namespace {

constexpr char SubfieldDelimiter = 31;
constexpr char FieldTerminator = 30;
constexpr char RecordTerminator = 29;
constexpr qsizetype MaxFieldLength = 9999;
constexpr qsizetype MaxRecordLength = 99999;

QByteArray digits(qsizetype value, int width)
{
    // No truncation happens here; the size checks in record() keep each number that reaches the
    // output within its width.
    return QByteArray::number(value).rightJustified(width, '0');
}

} // namespace

// Padded with spaces or cut so the leader is exactly 24 bytes, which the base address counts on.
Iso2709Writer::Iso2709Writer(const QByteArray &leader)
    : m_leader(leader.leftJustified(24, ' ', true))
{}

void Iso2709Writer::addControlField(const QByteArray &tag, const QString &value)
{
    m_fields.append({tag, toGbk(value) + FieldTerminator});
}

void Iso2709Writer::addDataField(const QByteArray &tag, const QByteArray &indicators,
                                 const QList<MarcSubfield> &subfields)
{
    QByteArray bytes = indicators.leftJustified(2, ' ', true);
    for (const MarcSubfield &subfield : subfields)
        bytes += SubfieldDelimiter + QByteArray(1, subfield.code) + toGbk(subfield.value);
    m_fields.append({tag, bytes + FieldTerminator});
}

QString Iso2709Writer::record() const
{
    QByteArray directory;
    QByteArray data;
    for (const Field &field : m_fields) {
        if (field.bytes.size() > MaxFieldLength)
            return {};
        directory += field.tag.leftJustified(3, ' ', true) + digits(field.bytes.size(), 4) +
                     digits(data.size(), 5);
        data += field.bytes;
    }
    directory += FieldTerminator;

    // Two fields of 5 and 10 bytes give a 25-byte directory, so base = 24 + 25 = 49 and length =
    // 49 + 15 + 1 = 65, written as 00065 and 00049.
    const qsizetype base = m_leader.size() + directory.size();
    const qsizetype length = base + data.size() + 1;
    if (length > MaxRecordLength)
        return {};
    QByteArray leader = m_leader;
    leader.replace(0, 5, digits(length, 5));
    leader.replace(12, 5, digits(base, 5));
    const QByteArray bytes = leader + directory + data + RecordTerminator;
    return fromGbk(bytes);
}
