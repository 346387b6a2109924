#pragma once

#include "common/report/libcontext.h"
#include "marccontext.h"
#include "marcrecord.h"

#include <QString>

// The catalogue as the programs read it from the library database.

// Reads record no (header from marc, text from marc_data in the storage form of the
// connection). A record that cannot be read comes back without fields: its look-ups give "".
MarcRecord ReadMarcRecord(LibContext &lib, const QString &no);

// Loads the index parameters and stop words into marc. A failed select returns -1 with the
// error in gErr; rows that cannot be loaded write the start-up log line and return -1.
qint16 loadMarcIndexParameters(LibContext &lib, MarcContext &marc);
