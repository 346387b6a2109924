/*
 * Converts between text and an Oracle DUMP form over UTF-16: oracleDump writes each character as
 * two hex bytes, high byte first, and DumpToText reads such a list back in pairs.
 */
#include "oracledump.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

QString oracleDump(QStringView text)
{
    if (text.isEmpty())
        return u"NULL"_s;
    QStringList bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        // Lowercase hex without padding: "é" (U+00E9) gives "0,e9"; Len counts bytes, twice the
        // characters.
        bytes.append(QString::number(c.unicode() >> 8, 16));
        bytes.append(QString::number(c.unicode() & 0xff, 16));
    }
    return u"Typ=1 Len="_s + QString::number(bytes.size()) + u": "_s + bytes.join(u',');
}

QString DumpToText(const QString &dump)
{
    if (dump.isEmpty() || dump == u"NULL"_s)
        return {};
    // Without a colon indexOf gives -1, so the whole text is read as the list.
    const qsizetype colon = dump.indexOf(u':');
    const QString list = dump.mid(colon + 1).trimmed();
    if (list.isEmpty())
        return {};
    const QStringList tokens = list.split(u',');
    QString text;
    text.reserve(tokens.size() / 2 + 1);
    for (qsizetype i = 0; i < tokens.size(); i += 2) {
        const uint high = tokens[i].trimmed().toUInt(nullptr, 16) & 0xff;
        // An odd last token pairs with a low byte of 0.
        const uint low =
            i + 1 < tokens.size() ? tokens[i + 1].trimmed().toUInt(nullptr, 16) & 0xff : 0;
        text.append(QChar(char16_t((high << 8) | low)));
    }
    return text;
}
