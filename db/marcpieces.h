#pragma once

#include "schema.h"

#include <QString>
#include <QStringList>

// The most a marc_data column piece holds: GBK bytes in the narrow form, UTF-16 characters in
// the wide form.
constexpr qsizetype MarcPieceLimit = 2000;

// The record text cut, in order, into the pieces that marc01, marc02 and marc03 of successive
// marc_data rows hold. Narrow pieces never split a double-byte GBK character; wide pieces never
// split a surrogate pair.
QStringList marcDataPieces(const QString &record, MarcStorage storage);
