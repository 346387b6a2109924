#pragma once

#include "demodata.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Inserts recordCount catalogue records (marc and marc_data, about one in four MARC 21, the
// rest UNIMARC, every 25th a long one that spans several marc_data rows), one to three items
// for each (item) and the highest call-number serial per class (max_class_serial). *items
// receives the item numbers in order; summary->items and marcRecords are set.
bool insertDemoCatalogue(const QSqlDatabase &db, const DemoOptions &options, int recordCount,
                         QStringList *items, DemoSummary *summary, QString *error);
