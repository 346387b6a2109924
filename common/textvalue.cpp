/*
 * Reads the number at the start of a text with one regular expression and writes control
 * characters in caret form.
 */
#include "textvalue.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

double leadingNumber(const QString &text)
{
    static const QRegularExpression number(u"^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"_s);
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

QString printableText(QStringView text)
{
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    // Text without control characters is returned without a second pass.
    if (std::none_of(text.begin(), text.end(), isControl))
        return text.toString();
    QString printable;
    printable.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isControl(c)) {
            printable.append(c);
            continue;
        }
        printable.append(u'^');
        // C0 codes move up by 0x40 (NUL is ^@, 0x1F is ^_), and DEL becomes ^?.
        printable.append(c.unicode() == 0x7F ? QChar(u'?') : QChar(char16_t(c.unicode() + 0x40)));
    }
    return printable;
}
