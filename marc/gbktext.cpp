#include "gbktext.h"

#include "common/gbk.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <memory>

namespace {

bool startsSurrogatePair(const QString &text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

// The GBK width of one character as the converter writes it, found once per character and
// thread. It is not always two above ASCII: "?" stands for a character GBK lacks, the euro
// sign is one byte, and some invisible characters (U+00AD, U+200B, U+FEFF and others) are
// dropped without a trace.
qint32 measuredWidth(QStringView character)
{
    return qint32(toGbk(character).size());
}

using WidthTable = std::array<qint8, 0x10000>;

WidthTable &widthTable()
{
    thread_local const std::unique_ptr<WidthTable> widths = [] {
        auto unknown = std::make_unique<WidthTable>();
        unknown->fill(-1);
        return unknown;
    }();
    return *widths;
}

qint32 bmpWidth(WidthTable &widths, char16_t unit)
{
    if (unit < 0x80)
        return 1;
    qint8 &width = widths[unit];
    if (width < 0)
        width = qint8(measuredWidth(QStringView(&unit, 1)));
    return width;
}

qint32 pairWidth(QStringView pair)
{
    thread_local QHash<char32_t, qint32> widths;
    const char32_t code = QChar::surrogateToUcs4(pair[0], pair[1]);
    const auto known = widths.constFind(code);
    if (known != widths.cend())
        return *known;
    return widths.insert(code, measuredWidth(pair)).value();
}

} // namespace

GbkText::GbkText(QString text) : m_text(std::move(text))
{
    WidthTable &widths = widthTable();
    m_byteStart.resize(m_text.size() + 1);
    qint32 *start = m_byteStart.data();
    qint32 offset = 0;
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        start[i] = offset;
        if (startsSurrogatePair(m_text, i)) {
            start[++i] = offset;
            offset += pairWidth(QStringView(m_text).mid(i - 1, 2));
        } else {
            offset += bmpWidth(widths, m_text[i].unicode());
        }
    }
    start[m_text.size()] = offset;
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
