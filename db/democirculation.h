#pragma once

#include "demodata.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Inserts options.readers readers with their cards (reader, reader_cert), current loans of
// distinct items (lend_lst) and finished loans (lend_hist) of the given items; sets the reader
// and loan counts of *summary.
bool insertDemoCirculation(const QSqlDatabase &db, const DemoOptions &options,
                           const QStringList &items, DemoSummary *summary, QString *error);
