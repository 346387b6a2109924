#pragma once

#include <QByteArray>
#include <QList>

// The records of an ISO 2709 file: each run of bytes up to and including a record terminator
// (GS), without line breaks written between records. Bytes after the last terminator count as
// one more record unless they are only white space.
QList<QByteArray> splitIsoRecords(const QByteArray &bytes);
