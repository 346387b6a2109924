/*
 * Assembles ISO 2709 test records from tag and content pairs. buildRecord encodes each field with
 * the chosen encoder and writes a directory entry counting those encoded bytes. It then prefixes
 * the 24-byte leader that holds the total length and the base address. The public builders choose
 * GBK, UTF-8, or GBK decoded back to text. withFieldRunningOn damages one directory length of a
 * built record.
 */
#include "marcbuilder.h"

#include "common/text/gbk.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray digits(qsizetype value, int width)
{
    // Pads with zeros on the left only; a number wider than width is not cut, so digits(123456, 5)
    // gives six characters.
    return QByteArray::number(value).rightJustified(width, '0');
}

// The record with each text in the bytes encode gives it, the directory counting those bytes.
QByteArray buildRecord(const QList<TestField> &fields, QByteArray (*encode)(QStringView))
{
    QByteArray directory;
    QByteArray data;
    for (const TestField &field : fields) {
        QString content = field.content;
        // Test content writes "$" for the subfield mark 0x1F.
        content.replace(u'$', QChar(0x1F));
        const QByteArray bytes = encode(content) + '\x1e';
        // A 12-byte entry: 3 tag bytes, a 4-digit length that includes the RS, and a 5-digit start
        // relative to the data area. For "CAL 0123" that is length 9, start 0.
        directory += encode(field.tag) + digits(bytes.size(), 4) + digits(data.size(), 5);
        data += bytes;
    }
    directory += '\x1e';
    // The base address is the leader plus the directory with its RS. For three fields it is 24 + 3
    // * 12 + 1 = 61.
    const qsizetype base = 24 + directory.size();
    const qsizetype length = base + data.size() + 1;
    const QByteArray leader =
        digits(std::min<qsizetype>(length, 99999), 5) + "nam0 22" + digits(base, 5) + "   450 ";
    return leader + directory + data + '\x1d';
}

QByteArray utf8(QStringView text)
{
    return text.toUtf8();
}

} // namespace

QByteArray buildMarcRecord(const QList<TestField> &fields)
{
    return buildRecord(fields, toGbk);
}

QByteArray buildUtf8MarcRecord(const QList<TestField> &fields)
{
    return buildRecord(fields, utf8);
}

QString buildWideMarcRecord(const QList<TestField> &fields)
{
    return fromGbk(buildMarcRecord(fields));
}

QByteArray withFieldRunningOn(QByteArray record, qsizetype k, int extra)
{
    // Entry k's length digits come after the 24-byte leader, 12 bytes per earlier entry and the
    // 3-byte tag. For k = 1 that is offset 39.
    const qsizetype at = 24 + 12 * k + 3;
    return record.replace(at, 4, digits(record.mid(at, 4).toInt() + extra, 4));
}
