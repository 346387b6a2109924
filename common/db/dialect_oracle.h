#pragma once

#include "dialect.h"

// A library's Oracle database through QOCI or QODBC: statements run as written, the server
// clock is the stored procedure SYS_GetServerDate with an output bind, dates read as text in
// the programs' form, and the errors carry their own "ORA-" numbers.
class OracleDialect : public Dialect
{
public:
    QString open(QSqlDatabase &db, const QString &dsn, const QString &server, const QString &user,
                 const QString &password, const QString &programDir) const override;
    QString startSession(QSqlDatabase &db) const override;
    QString adapt(const QString &oracleSql) const override { return oracleSql; }
    bool dumpsWideColumns() const override { return true; }
    // A CHAR column equals a literal with blank-padding but a bound text without it: a card
    // number bound against CHAR(20) would find nothing. Values are written in.
    bool bindsValues() const override { return false; }
    QString serverDate(QSqlDatabase &db, QString *error) const override;
    QString serverDateWay() const override { return QStringLiteral("SYS_GetServerDate"); }
    // SYSDATE, which every account can read.
    QString secondServerDate(QSqlDatabase &db, QString *error) const override;
    QString secondServerDateWay() const override { return QStringLiteral("SYSDATE"); }
    // From the data dictionary: the driver's own column descriptions miss public synonyms (QOCI)
    // or count NVARCHAR2 sizes in characters (ODBC).
    std::optional<TableLocation> locateTable(QSqlDatabase &db, const QString &table) const override;
    std::optional<ColumnFacts> columnFacts(QSqlDatabase &db, const QString &table,
                                           const QString &column) const override;
    int oracleErrorNumber(const QSqlError &error) const override;
    // Through ODBC, SQLSTATE class 08 first, whatever "ORA-" number the text carries.
    bool endsSession(const QSqlError &error) const override;
};

// The database name QOCI is given: with a server, the easy-connect form "//host[:port]/service"
// (DSN is the service name; given a host, the driver would take DSN as a SID); without one,
// DSN as it stands (a TNS alias or a whole connect descriptor).
QString ociDatabaseName(const QString &dsn, const QString &server);

// The one ALTER SESSION every Oracle session runs at its start (and after each reconnect): dates
// and timestamps of every kind read as text in the programs' "yyyy-mm-dd hh:mm:ss" form
// (substr of a TIMESTAMP column would otherwise give 13-DEC-26), and comparisons and sorting
// byte by byte, as the date window's text comparisons expect, whatever the client's NLS_LANG.
QString oracleSessionSettings();

// The server date read from SYSDATE in the programs' form.
QString oracleSysdateSelect();

// The server date as an output bind delivered it: up to the first NUL (an ODBC driver may leave
// the C string's terminator and what followed it in the value), blanks trimmed.
QString outputText(const QString &bound);
