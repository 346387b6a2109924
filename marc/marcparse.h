#pragma once

#include "marcrecord.h"

#include <QByteArray>
#include <QString>

// Reading an ISO 2709 record text into a record: leader, directory and data area. Only these
// parts are filled; the header texts come from the catalogue's header row (fillMarcHeader).
// A text without a final GS is read as if it had one. A malformed text (too short, a base
// address or directory entry that is not all digits, a negative field count) gives a record
// without fields; a directory entry that points past the end gives the part of the field that
// is there, and one whose length runs past the field's terminator gives the field up to it.

// Narrow form: the record text as GBK bytes.
MarcRecord parseMarcRecord(const QByteArray &gbkBytes);

// Wide form: the record text as Unicode; its directory still counts GBK bytes.
MarcRecord parseWideMarcRecord(const QString &text);
