#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Code page 936 (GBK), the byte encoding of the library database, the centre payloads and
// every file the programs write. All GBK conversions of the project go through these two.

// A character that GBK cannot represent becomes "?" (0x3F).
QByteArray toGbk(QStringView text);

// Bytes that do not form a GBK character (including a lead byte cut off at the end) become
// U+FFFD; nothing is dropped silently.
QString fromGbk(QByteArrayView bytes);
