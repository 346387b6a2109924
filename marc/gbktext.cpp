#include "gbktext.h"

#include "common/gbk.h"

#include <algorithm>

namespace {

// Written after every character before the text is encoded, so that each character's bytes can
// be told apart: no character but the line feed itself has a line feed among its GBK bytes.
constexpr char16_t Separator = u'\n';

bool startsSurrogatePair(const QString &text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

QString separated(const QString &text)
{
    QString result;
    result.reserve(2 * text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        result.append(text[i]);
        if (startsSurrogatePair(text, i))
            result.append(text[++i]);
        result.append(Separator);
    }
    return result;
}

} // namespace

// A character's GBK bytes are not always one unit: "?" stands for one it cannot represent,
// the euro sign and U+F8F5 are single bytes above 0x7F, and the converter drops some invisible
// characters (U+00AD, U+200B, U+FEFF and others) without a trace. Encoding the text with a
// separator after every character gives each one's true width.
GbkText::GbkText(QString text) : m_text(std::move(text))
{
    const QByteArray bytes = toGbk(separated(m_text));
    m_byteStart.clear();
    m_byteStart.reserve(m_text.size() + 1);
    qint32 offset = 0;
    qsizetype at = 0;
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        m_byteStart.append(offset);
        if (startsSurrogatePair(m_text, i)) {
            m_byteStart.append(offset);
            ++i;
        }
        qsizetype end = m_text[i].unicode() < 0x80 ? at + 1 : bytes.indexOf(char(Separator), at);
        if (end < 0 || end > bytes.size())
            end = bytes.size();
        offset += qint32(end - at);
        at = end + 1;
    }
    m_byteStart.append(offset);
}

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

QString MidByBytes(const QString &s, qint32 start, qint32 length)
{
    if (s.isEmpty())
        return {};
    return GbkText(s).midBytes(start, length);
}
