#pragma once

#include "demodata.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Codes that the reference tables define and the generated readers, items and loans use.

// The location codes of the lending desks in location_lst.
QStringList demoLendingLocations();
// A location code that location_lst no longer lists, still found on a few loans.
QString demoRetiredLocation();
// The staff numbers of lib_worker.
QStringList demoWorkers();
// The universal-card reader type as two digits ("05").
QString demoCardReaderTypeCode(const DemoOptions &options);
// The reader types in use other than the universal-card type.
QStringList demoOtherReaderTypeCodes(const DemoOptions &options);

// Inserts the message catalogue, the 29 system parameters, the code tables, the MARC index
// parameters and the stop words.
bool insertDemoReferenceData(const QSqlDatabase &db, const DemoOptions &options, QString *error);
