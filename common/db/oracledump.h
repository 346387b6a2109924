#pragma once

#include <QString>
#include <QStringView>

// Oracle's dump(x, 16) of a wide (UTF-16) column: "Typ=1 Len=n: b1,b2,..." with the
// big-endian UTF-16 bytes in lower-case hexadecimal without leading zeros; "NULL" for an empty
// value (Oracle keeps no empty texts).
QString oracleDump(QStringView text);

// The text of such a dump: "" for "" and "NULL"; the bytes after the first ":" taken in pairs
// as big-endian UTF-16 characters, an odd last byte as the high byte of a character. A list
// that is not bytes in hexadecimal gives "".
QString DumpToText(const QString &dump);
