#pragma once

#include "libcontext.h"

#include <QVariant>

// System values by kind: 0 the server date and time (kept as the latest server time), 1 its
// date, 2 its time, 7 its year, all fetched anew; 8 true; 10 to 20 the working directories;
// every other kind, and any failure, empty text.
QVariant LIB_GetSysInfo(LibContext &lib, qint16 kind);
