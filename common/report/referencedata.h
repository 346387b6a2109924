#pragma once

#include "libcontext.h"

#include <QString>
#include <QVariant>

// The reference data both programs load after connecting: the message catalogue and system
// parameters (LIB_LoadBaseData), the circulation code tables (LIB_LoadCodeTables), and the
// look-ups over them.

// Loads gMsgTable and gSysParaTable, reporting a database error at once; 0 or -1.
qint16 LIB_LoadBaseData(LibContext &lib);

// Loads the 19 code tables in order and stops at the first failure, leaving the statement in
// gSQL and the error in gErr for the caller; 0 or -1.
qint16 LIB_LoadCodeTables(LibContext &lib);

// System parameter k (1 to 30) converted for its use: text, a number, true/false, the number
// -1, or no value (an invalid QVariant). Missing rows read as empty text; never fails.
QVariant GetSysPara(const LibContext &lib, qint16 k);

// The name of a location code in the location list; the code itself when no row has it.
QString LocationName(const LibContext &lib, const QString &code);

// The statements of the code tables, in loading order; the closing days and opening times are
// those of the library's own location (system value 3, empty in both programs).
QStringList codeTableStatements(const QString &ownLocation);
