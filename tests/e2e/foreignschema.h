#pragma once

#include "testdatabase.h"

#include <QString>

// How the foreign schema holds card and item numbers.
enum class KeyColumns
{
    Text,
    Numeric, // numeric(20), as many libraries hold them (and as an Oracle NUMBER column is)
};

// Gives `to` (a new database) a library schema of its own kind, as a library's circulation
// system might have made it: only the tables and columns the programs read, no keys, no
// routines, text columns without widths, loan and reader dates in timestamp and date columns,
// amounts and counts in numeric and integer columns, card and item numbers as `keys` says.
// Then copies every row of those columns from `from` (a library made by the demo generator).
// "" or the error.
QString copyIntoForeignSchema(const TestDatabase &from, const TestDatabase &to,
                              KeyColumns keys = KeyColumns::Text);
