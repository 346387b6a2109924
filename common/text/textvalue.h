#pragma once

#include <QString>
#include <QStringView>

// The number written at the start of a text, blanks skipped, read as far as it is numeric
// ("12abc" is 12, " -3.5e2x" is -350); 0 when the text does not begin with a number.
double leadingNumber(const QString &text);

// A number as the database holds it, written as exact decimal text: an integer digit for
// digit ("123456789012345678"), a fraction without trailing zeros ("12.5", never "12.50" or
// "1.25e+01"), "-0" as "0". text is what a driver gives: blanks, a sign, digits with an
// optional point, an optional exponent; anything after the number is ignored, and a text
// that does not begin with a number reads "0".
QString exactNumberText(QStringView text);

// A binary floating-point value as the shortest decimal text that reads back as it, without
// an exponent (12.5, 0.1, 100000000000000000000).
QString shortestDecimalText(double value);

// The text as it may go into a log line or onto a terminal: every control character (C0,
// DEL) in caret form ("^M" for CR, "^J" for LF, "^[" for ESC, "^?" for DEL), so that data
// can neither start a line of its own nor drive the terminal. Other text is unchanged.
QString printableText(QStringView text);
