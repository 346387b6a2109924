#pragma once

#include <QStringList>
#include <QTextStream>

// marcview [--type N] [--encoding gbk|utf-8] [--field FIELDS]... FILE...
// Prints one line per ISO 2709 record of the files: its number (from 1, counted over all
// files), a TAB and the composed title, then a TAB and the GetMarcField value of each --field
// list (such as 200a or 701a,702a). Tabs and line breaks inside values become blanks.
// Returns 0, 1 when a file could not be read (the others are still shown) or 2 for bad
// arguments.
int runMarcView(const QStringList &arguments, QTextStream &out, QTextStream &err);
