#pragma once

#include <QString>

// The number written at the start of a text, blanks skipped, read as far as it is numeric
// ("12abc" is 12, " -3.5e2x" is -350); 0 when the text does not begin with a number.
double leadingNumber(const QString &text);
