#include "gbktext.h"

#include "common/text/gbk.h"

#include <algorithm>

// A character's GBK bytes are not always one unit or two: "?" stands for one GBK lacks, the
// euro sign is a single byte, and the converter drops some invisible characters (U+00AD,
// U+200B, U+FEFF and others) without a trace; gbkByteStarts knows each one's true width.
GbkText::GbkText(QString text) : m_text(std::move(text)), m_byteStart(gbkByteStarts(m_text)) {}

qint32 GbkText::byteCount() const
{
    return m_byteStart.constLast();
}

qsizetype GbkText::firstCharAtOrAfter(qint64 byte) const
{
    const auto chars = m_byteStart.cbegin() + m_text.size();
    return std::lower_bound(m_byteStart.cbegin(), chars, byte) - m_byteStart.cbegin();
}

QString GbkText::midBytes(qint32 start, qint32 length) const
{
    const qint64 from = qint64(std::max(start, 1)) - 1;
    const qsizetype first = firstCharAtOrAfter(from);
    if (length < 0)
        return m_text.mid(first);
    return m_text.mid(first, firstCharAtOrAfter(from + length) - first);
}

GbkText GbkText::tailBytes(qint32 start) const
{
    const qsizetype first = firstCharAtOrAfter(qint64(std::max(start, 1)) - 1);
    GbkText tail;
    tail.m_text = m_text.mid(first);
    tail.m_byteStart = m_byteStart.mid(first);
    const qint32 shift = tail.m_byteStart.constFirst();
    for (qint32 &offset : tail.m_byteStart)
        offset -= shift;
    return tail;
}

QString MidByBytes(const QString &s, qint32 start, qint32 length)
{
    if (s.isEmpty())
        return {};
    return GbkText(s).midBytes(start, length);
}
