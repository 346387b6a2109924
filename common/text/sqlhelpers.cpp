/*
 * Builds SQL literals and splits text: LIB_SQLQuote doubles quotes through LIB_Replace, whose
 * three-argument form searches from the beginning, and GetToken consumes text one separator at a
 * time.
 */
#include "sqlhelpers.h"

using namespace Qt::Literals::StringLiterals;

QString LIB_SQLQuote(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return u"''"_s;
    return u'\'' + LIB_Replace(value.toString(), u"'"_s, u"''"_s) + u'\'';
}

QString LIB_Replace(const QString &text, const QString &find, const QString &replacement,
                    qint16 &start)
{
    if (text.isEmpty() || find.isEmpty())
        return text;
    QString working = text;
    // start is 1-based, so 3 searches from index 2; 0 or a negative start searches from index 0.
    qsizetype from = start > 0 ? start - 1 : 0;
    while (from <= working.size()) {
        const qsizetype at = working.indexOf(find, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        working.replace(at, find.size(), replacement);
        // Searching on after the inserted text keeps a replacement that holds find, such as ' to
        // '', from being replaced again without end.
        from = at + replacement.size();
    }
    start = 0;
    return working;
}

QString LIB_Replace(const QString &text, const QString &find, const QString &replacement)
{
    qint16 start = 0;
    return LIB_Replace(text, find, replacement, start);
}

QString GetToken(QString &text, const QString &separator)
{
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator, 0, Qt::CaseSensitive);
    if (at < 0) {
        QString whole;
        whole.swap(text);
        return whole;
    }
    QString token = text.left(at);
    text.remove(0, at + separator.size());
    return token;
}
