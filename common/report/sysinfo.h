#pragma once

#include "libcontext.h"

#include <QVariant>

// The kinds of system values that LIB_GetSysInfo returns.
namespace SysInfo {
inline constexpr qint16 ServerDateTime = 0;
inline constexpr qint16 ServerDate = 1;
inline constexpr qint16 ServerTime = 2;
inline constexpr qint16 OwnLocation = 3; // empty in both programs
inline constexpr qint16 ServerYear = 7;
inline constexpr qint16 AlwaysTrue = 8;
inline constexpr qint16 FirstDirectory = 10;
inline constexpr qint16 LogDirectory = 15;
inline constexpr qint16 LastDirectory = 20;
} // namespace SysInfo

// System values by kind: the server date and time (kept as the latest server time), its
// date, its time and its year, all fetched anew; true; the working directories; every other
// kind, and any failure, empty text.
QVariant LIB_GetSysInfo(LibContext &lib, qint16 kind);
