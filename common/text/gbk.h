#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// Code page 936 (GBK), the byte encoding of the library database, the centre payloads and
// every file the programs write. All GBK conversions of the project go through these two.

// A character that GBK cannot represent becomes "?" (0x3F), except the invisible ones the
// converter skips without a trace (U+00AD, U+200B to U+200F, U+FEFF and the other default-
// ignorable code points): they give no bytes. The MARC wide form counts them that way.
QByteArray toGbk(QStringView text);

// Where each UTF-16 unit's bytes begin in toGbk(text) (both halves of a surrogate pair share
// one), then the byte count: the byte map of the text without encoding it.
QList<qint32> gbkByteStarts(QStringView text);

// Bytes that do not form a GBK character (including a lead byte cut off at the end) become
// U+FFFD; nothing is dropped silently.
QString fromGbk(QByteArrayView bytes);

// Whether the text comes back unchanged from its GBK bytes: false when a character becomes
// "?" or vanishes. A key that does not survive would name another reader or item at the centre.
bool survivesGbk(QStringView text);
