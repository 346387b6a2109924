/*
 * Converts between text and the hexadecimal byte listing of Oracle's dump: oracleDump writes each
 * UTF-16 unit as its high and low byte, and DumpToText parses such a listing and pairs the bytes
 * back into units.
 */
#include "oracledump.h"

#include <QList>
#include <QStringList>

#include <optional>

using namespace Qt::Literals::StringLiterals;

QString oracleDump(QStringView text)
{
    if (text.isEmpty())
        return u"NULL"_s;
    QStringList bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        // 'A' (0x0041) gives the bytes "0" and "41", since QString::number writes no leading zero.
        bytes.append(QString::number(c.unicode() >> 8, 16));
        bytes.append(QString::number(c.unicode() & 0xff, 16));
    }
    return u"Typ=1 Len="_s + QString::number(bytes.size()) + u": "_s + bytes.join(u',');
}

namespace {

// One or two hexadecimal digits: the dump writes bytes without leading zeros.
std::optional<quint8> hexByte(QStringView token)
{
    token = token.trimmed();
    if (token.isEmpty() || token.size() > 2)
        return std::nullopt;
    bool ok = false;
    const uint value = token.toUInt(&ok, 16);
    return ok ? std::optional<quint8>(quint8(value)) : std::nullopt;
}

} // namespace

QString DumpToText(const QString &dump)
{
    if (dump.isEmpty() || dump == u"NULL"_s)
        return {};
    // Without a colon indexOf gives -1, so the whole string is read as the byte list.
    const QString list = dump.mid(dump.indexOf(u':') + 1).trimmed();
    if (list.isEmpty())
        return {};
    QList<quint8> bytes;
    for (const QStringView token : QStringView(list).split(u',')) {
        const std::optional<quint8> byte = hexByte(token);
        if (!byte)
            return {}; // not a dump: nothing rather than wrong characters
        bytes.append(*byte);
    }
    QString text;
    text.reserve((bytes.size() + 1) / 2);
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        // A missing low byte reads as 0: a lone "4e" becomes U+4E00.
        const quint8 low = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        text.append(QChar(char16_t((bytes[i] << 8) | low)));
    }
    return text;
}
