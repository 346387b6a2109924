#pragma once

#include <QString>
#include <QStringView>

// The number written at the start of a text, blanks skipped, read as far as it is numeric
// ("12abc" is 12, " -3.5e2x" is -350); 0 when the text does not begin with a number.
double leadingNumber(const QString &text);

// The text as it may go into a log line or onto a terminal: every control character (C0,
// DEL) in caret form ("^M" for CR, "^J" for LF, "^[" for ESC, "^?" for DEL), so that data
// can neither start a line of its own nor drive the terminal. Other text is unchanged.
QString printableText(QStringView text);
