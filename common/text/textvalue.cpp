/*
 * Turns number text into exact decimal text and text into printable text. exactNumberText has
 * parseDecimal split a driver's text into significant digits and the power of ten of the last one,
 * then writes them without an exponent. shortestDecimalText passes Qt's shortest round-trip form
 * of a double through that same writer. leadingNumber serves it only when the power is too large
 * to write out.
 */
#include "textvalue.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

double leadingNumber(const QString &text)
{
    // Group 1 is an optional sign, then digits with an optional point and fraction or a point
    // followed by digits, then an exponent only when it has digits.
    static const QRegularExpression number(u"^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"_s);
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

QString printableText(QStringView text)
{
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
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

namespace {

// The parts of a decimal text: its significant digits and the power of ten of the last one.
struct Decimal
{
    bool negative = false;
    QString digits; // no leading zeros; empty for zero
    qint64 exponent = 0;
};

// Reads digits at text[i...] into digits; the number read.
qsizetype readDigits(QStringView text, qsizetype &i, QString &digits)
{
    const qsizetype start = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        digits.append(text[i++]);
    return i - start;
}

std::optional<Decimal> parseDecimal(QStringView text)
{
    Decimal d;
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        d.negative = text[i++] == u'-';
    qsizetype count = readDigits(text, i, d.digits);
    if (i < text.size() && text[i] == u'.') {
        ++i;
        const qsizetype fraction = readDigits(text, i, d.digits);
        // Fraction digits join the same string, each one lowering the exponent by one: "12.50"
        // gives 1250 with exponent -2.
        d.exponent = -fraction;
        count += fraction;
    }
    if (count == 0)
        return std::nullopt;
    // An exponent counts only with a digit after its sign and no more than six digits: "5e" and
    // "5e+" both stay 5.
    if (i + 1 < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        const bool negativeExponent = text[j] == u'-';
        if (text[j] == u'+' || text[j] == u'-')
            ++j;
        QString power;
        if (readDigits(text, j, power) > 0 && power.size() <= 6)
            d.exponent += negativeExponent ? -power.toLongLong() : power.toLongLong();
    }
    // Leading and trailing zeros carry no digit of the value.
    qsizetype lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == u'0')
        ++lead;
    d.digits.remove(0, lead);
    // "12.50" becomes 125 with exponent -1, and "1200" becomes 12 with exponent 2. "0.00" keeps no
    // digits, which reads as zero.
    while (!d.digits.isEmpty() && d.digits.back() == u'0') {
        d.digits.chop(1);
        ++d.exponent;
    }
    return d;
}

} // namespace

QString exactNumberText(QStringView text)
{
    const std::optional<Decimal> d = parseDecimal(text);
    if (!d || d->digits.isEmpty())
        return u"0"_s;
    // Beyond any column's reach (a driver never writes such a power): the value as a double.
    if (std::abs(d->exponent) > 4096)
        return shortestDecimalText(leadingNumber(text.toString()));
    QString plain;
    if (d->exponent >= 0) {
        plain = d->digits + QString(d->exponent, u'0');
    } else {
        // Digits 125 with exponent -1 give point 2 and "12.5". Digits 5 with exponent -3 give
        // point -2 and "0.005".
        const qsizetype point = d->digits.size() + d->exponent; // digits before the point
        if (point > 0)
            plain = d->digits.first(point) + u'.' + d->digits.sliced(point);
        else
            plain = u"0."_s + QString(-point, u'0') + d->digits;
    }
    return d->negative ? QString(u'-' + plain) : plain;
}

QString shortestDecimalText(double value)
{
    // The shortest form may carry an exponent ("1e+20"); read again here, it comes out as all of
    // its digits.
    return exactNumberText(QString::number(value, 'g', QLocale::FloatingPointShortest));
}
