#pragma once

#include "libcontext.h"

#include <QString>
#include <QVariant>

// The common library's daily log: "yyyy-mm-dd_Log.log" in the LOG directory, one GBK line
// per call ending in CR LF: date, blank, time, ";", text.

// Mode 0 appends to the day's file, mode 1 replaces it with the one line. The title names the
// failing step for the caller and is not written. Returns 0, or -1 with gErr filled (1007).
qint16 LIB_WriteLogFile(LibContext &lib, const QString &title, const QString &text, qint16 mode);

// Normalises a date or date-like text ("2017/3/5", "99", "2017-03-05x") and formats it with a
// format of the date-format letters yyyy, yy, mm, m, dd, d, hh, nn, ss. Returns the value as
// text when it is not a date.
QString LIB_FormatDate(const QVariant &value, const QString &format);
