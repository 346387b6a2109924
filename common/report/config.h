#pragma once

#include "common/text/libconfig.h"
#include "libcontext.h"

#include <QString>

// The configuration file "corvex.ini" and the table of working directories.

// The program directory: the directory holding lib.configFile when one is set, else the
// directory of the running executable. Ends with the platform's separator.
QString LIB_ProgramDir(const LibContext &lib);

// The configuration file path: lib.configFile, or "corvex.ini" in the program directory.
QString LIB_ConfigPath(const LibContext &lib);

// Reads the database section named by [LIB-DATA] LIB_SERVER into lib.config: gDBDriver,
// gDBName, gDBServer, gDBUser and gDBPassword (unscrambled), the centre's authorities and the
// run's pace, and builds gDirs. A missing file, section or key leaves the values empty (or at
// their defaults) and is not an error. Returns 0, or -1 (logged) when the stored password holds
// a character outside the scrambling range.
qint16 LIB_InitIniFile(LibContext &lib);

// What keeps the configuration file from naming a database, by file name and reason: missing,
// unreadable, empty, without [LIB-DATA] LIB_SERVER, or without the section that names; "" when
// it names one.
QString LIB_ConfigProblem(const LibContext &lib);

// The clear password of a stored (scrambled) one; "" when a check character does not match.
// *ok becomes false when the text holds a character outside 33..126, which no scrambled
// password can contain.
QString LIB_UnscramblePassword(const QString &stored, bool *ok = nullptr);

// The inverse, for administrators who write a PWD value: the stored form of a clear password.
// *ok becomes false (and "" is returned) when the password holds a character outside 33..126.
QString LIB_ScramblePassword(const QString &clear, bool *ok = nullptr);
