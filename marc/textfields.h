#pragma once

#include <QString>

// The text without leading and trailing blanks (only U+0020; tabs and other white space stay).
QString trimSpaces(const QString &text);

// A fixed-width text: value cut or padded with blanks on the right to width characters.
QString fixedText(const QString &value, qsizetype width);
