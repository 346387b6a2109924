#pragma once

#include "common/db/statement.h"

#include <QString>

// The statements and log texts of catalogue record reading and of the index parameter load.
// Each statement goes into gSQL (a record's with its number written in) and runs with the
// database layer's select (a record's with its number bound).

// Record reading, for the record number recNo.
Statement marcHeaderSql(const QString &recNo);
// Wide form: twelve dump values per marc_data row, to be decoded with DumpToText.
Statement marcWideDataSql(const QString &recNo);
// Narrow form: the marc_data rows as stored.
Statement marcNarrowDataSql(const QString &recNo);

// Index parameters, run in this order: the field rows of use type 0 then 1, each for MARC
// type 0 to 3; the field lists of use types 2 and 3; the stop words.
QString marcIdxParaSql(int useType, int marcType);
QString marcIdxFieldListSql(int useType);
extern const QString MarcStopwordSql;

// Written with LIB_WriteLogFile when the selected index parameters cannot be loaded.
extern const QString MarcIndexLoadErrorTitle;
extern const QString MarcIndexLoadErrorLog;
