#pragma once

#include "libcontext.h"

#include <QList>
#include <QString>
#include <QStringList>

// The tables and columns of a library database that the programs read. A library's own
// database must hold them under these names; their types and the rest of its schema are its
// own (dates may be text or date columns, amounts text or numbers).
struct RequiredTable
{
    QString name;
    QStringList columns; // empty: the table is only probed (select *)
};

const QList<RequiredTable> &requiredSchema();

// What the session's database lacks of requiredSchema(): "table" for a missing table,
// "table.column" for a missing column, in the list's order. Runs one probe per table (and
// per column of a table that fails its probe), which leave no error on record.
QStringList missingSchema(const LibContext &lib);
