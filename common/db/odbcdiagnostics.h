#pragma once

#include <QSqlQuery>
#include <QString>

// The SQLSTATE of a failed statement of an ODBC connection (such as "08S01", communication
// link failure), read from the statement's first diagnostic record, else from the
// connection's; "" when there is none or the query is not an ODBC one. Qt reports only the
// driver's own number, which differs from driver to driver.
QString odbcSqlState(const QSqlQuery &query);
