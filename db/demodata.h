#pragma once

#include "schema.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// What to generate. The same options give the same rows, on every backend.
struct DemoOptions
{
    quint32 seed = 1;
    int readers = 200;
    MarcStorage storage = MarcStorage::Narrow;
    // 本地标识, the library's identifier at the centre: 5 to 8 letters or digits.
    QString localId = QStringLiteral("10001");
    QString centreAddress = QStringLiteral("http://127.0.0.1:8080");
    // The universal-card reader type, 0 to 99; stored as two digits ("05").
    int cardReaderType = 5;
    // Every date is placed relative to this day (loans within the two years before it), so
    // that the data does not depend on the day it is generated.
    QDate baseDate = QDate(2026, 12, 1);
};

struct DemoSummary
{
    int readers = 0;
    // Readers of the universal-card reader type.
    int cardReaders = 0;
    // Card readers that a default synchronisation run selects: valid (redr_flag '1') and
    // whose code02 does not end in "-" followed by the local identifier.
    int validCardReaders = 0;
    int currentLoans = 0;
    int returnedLoans = 0;
    int items = 0;
    int marcRecords = 0;
};

// Why the options cannot be used ("the local identifier must be ..."), or "" when they can.
QString checkDemoOptions(const DemoOptions &options);

// Fills an empty library schema (createLibrarySchema with options.storage) with believable
// demo data in one transaction: message catalogue, the 29 system parameters, code tables,
// MARC index parameters and stop words, catalogue records with their items, readers with their
// cards, current loans and loan history. Refuses options that checkDemoOptions refuses. On
// failure nothing is kept and *error (when given) says why.
bool fillDemoData(QSqlDatabase &db, const DemoOptions &options, DemoSummary *summary,
                  QString *error);
