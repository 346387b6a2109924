/*
 * Cuts a record for marc_data rows. The narrow form encodes to GBK and cuts the bytes, while the
 * wide form cuts the UTF-16 text. Both cut greedily, so every piece but the last is as long as the
 * limit allows, and an empty record gives no pieces.
 */
#include "marcpieces.h"

#include "common/text/gbk.h"

namespace {

// The byte length of the GBK character that starts at index: 2 after a lead byte, else 1.
qsizetype gbkCharLength(const QByteArray &bytes, qsizetype index)
{
    const bool lead = quint8(bytes[index]) >= 0x81 && index + 1 < bytes.size();
    return lead ? 2 : 1;
}

QStringList narrowPieces(const QString &record)
{
    const QByteArray bytes = toGbk(record);
    QStringList pieces;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size()) {
            const qsizetype next = end + gbkCharLength(bytes, end);
            // A double-byte character that would end at byte 2001 goes whole to the next piece,
            // leaving this one 1999 bytes; a single character always fits, so the loop always
            // advances.
            if (next - start > MarcPieceLimit)
                break;
            end = next;
        }
        pieces.append(fromGbk(QByteArrayView(bytes).sliced(start, end - start)));
        start = end;
    }
    return pieces;
}

QStringList widePieces(const QString &record)
{
    QStringList pieces;
    qsizetype start = 0;
    while (start < record.size()) {
        qsizetype length = std::min(MarcPieceLimit, record.size() - start);
        if (start + length < record.size() && record[start + length - 1].isHighSurrogate())
            --length;
        pieces.append(record.mid(start, length));
        start += length;
    }
    return pieces;
}

} // namespace

QStringList marcDataPieces(const QString &record, MarcStorage storage)
{
    return storage == MarcStorage::Wide ? widePieces(record) : narrowPieces(record);
}
