#pragma once

#include <QList>
#include <QString>

// A text together with the place of each of its characters in the text's GBK bytes. Catalogue
// records count positions in GBK bytes even when the database hands them over as Unicode
// text; this maps such byte positions back to characters of the text.
class GbkText
{
public:
    GbkText() = default;
    explicit GbkText(QString text);

    const QString &text() const { return m_text; }
    qint32 byteCount() const;

    // The characters that the GBK bytes start .. start + length - 1 (1-based) decode to; a
    // negative length means to the end, a start below 1 counts as 1. A character cut by the
    // start belongs before the range, one cut by the end inside it.
    QString midBytes(qint32 start, qint32 length) const;
    // The text from GBK byte start (1-based) to the end, with its byte map, as midBytes(start, -1)
    // would give it, without measuring the characters again.
    GbkText tailBytes(qint32 start) const;

private:
    qsizetype firstCharAtOrAfter(qint64 byte) const;

    QString m_text;
    // Byte offset of every UTF-16 unit (both halves of a surrogate pair share one), then the
    // total byte count.
    QList<qint32> m_byteStart{0};
};

// MidByBytes: the characters of s that its GBK bytes start .. start + length - 1 (1-based)
// decode to; a negative length means to the end.
QString MidByBytes(const QString &s, qint32 start, qint32 length);
