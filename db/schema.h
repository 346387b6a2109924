#pragma once

#include <QSqlDatabase>
#include <QString>

// How catalogue records lie in marc_data: narrow pieces of at most 2000 GBK bytes in columns
// declared VARCHAR(2000), or wide (Unicode) pieces of at most 2000 characters in columns
// declared VARCHAR(4000). The programs tell the two apart by the declared size of marc03.
enum class MarcStorage
{
    Narrow,
    Wide
};

// Creates, on an open QSQLITE or QPSQL connection, every table the programs read, in one
// transaction (no server routines: the programs need none). On failure
// nothing is kept and *error (when given) says which statement failed and why.
bool createLibrarySchema(QSqlDatabase &db, MarcStorage storage, QString *error);
