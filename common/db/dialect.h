#pragma once

#include "schemafacts.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVersionNumber>

// Whether an Oracle error number says the session is gone, so that only a new connection goes
// on: lost or ended connections (03113, 03114, 03135, 12537, 12547, 12560, 12571), a session
// killed, ended or timed out by the server (00028, 02396, 02399, 01012 for every call after
// it), a database shutting down or starting (01041, 01089, 01092), a failed-over session that
// must roll back (25408).
bool sessionLost(int oracleNumber);

// What differs between the database backends. Statements keep their Oracle text (that is what
// gSQL and the error report show); a dialect adapts them just before they run, opens the
// connection, reads the server clock and translates native errors into the Oracle numbers
// the error report acts on (1 unique violation, 2292 child record found, 3113 connection
// lost).
class Dialect
{
public:
    virtual ~Dialect();

    // Sets the connection's database, host, port, user and password and opens it; "" or why
    // it failed. A connection through ODBC is opened by openOdbc instead.
    virtual QString open(QSqlDatabase &db, const QString &dsn, const QString &server,
                         const QString &user, const QString &password,
                         const QString &programDir) const;

    // Settings every session of this backend needs once it is open; "" or why they failed.
    virtual QString startSession(QSqlDatabase &) const { return {}; }

    // The statement as this backend runs it: the one-row probes, dump(x,16) of a wide column as
    // the column itself (see dumpsWideColumns) and, in table definitions, Oracle's column types
    // (varchar2, number, date) in the standard spelling.
    virtual QString adapt(const QString &oracleSql) const;

    // Whether dump(x,16) runs on the server (Oracle); elsewhere the wide column is read as text.
    virtual bool dumpsWideColumns() const { return false; }

    // Whether a statement's values may be bound rather than written in: only where a bound
    // value compares with every column type exactly as the literal would.
    virtual bool bindsValues() const { return true; }

    // The server's current date and time as "yyyy-mm-dd hh:mm:ss"; "" and *error on failure.
    virtual QString serverDate(QSqlDatabase &db, QString *error) const = 0;
    // What serverDate reads, as the set-up check names it.
    virtual QString serverDateWay() const = 0;
    // A second way to the server's date for when serverDate fails for good; "" (and *error)
    // where there is none.
    virtual QString secondServerDate(QSqlDatabase &, QString *error) const
    {
        *error = QStringLiteral("no second way to the server date");
        return {};
    }
    virtual QString secondServerDateWay() const { return {}; }

    // Where the table that statements name without an owner lies for this session; nullopt
    // when the session sees no table of that name.
    virtual std::optional<TableLocation> locateTable(QSqlDatabase &db,
                                                     const QString &table) const = 0;
    // The declared type and size of a column of that table, from the database's own catalogue;
    // nullopt when the session sees no such column.
    virtual std::optional<ColumnFacts> columnFacts(QSqlDatabase &db, const QString &table,
                                                   const QString &column) const = 0;

    // A statement that takes a lock held by the session until it ends, which a second session
    // on the same database cannot take: true in its first column when taken. "" when the
    // backend has no such lock.
    virtual QString sessionLockStatement() const { return {}; }

    // The file that holds the database, for a backend whose database is one local file; "".
    virtual QString databaseFile(const QSqlDatabase &) const { return {}; }

    // The Oracle error number of a failure, or -1 when it has none.
    virtual int oracleErrorNumber(const QSqlError &error) const = 0;

    // Whether a failure says the session is gone (the reconnect decision; the error is logged
    // as the database gave it).
    virtual bool endsSession(const QSqlError &error) const
    {
        return sessionLost(oracleErrorNumber(error));
    }

    // The database's text of a failure in Oracle's form "ORA-nnnnn: text" when a number is
    // known, so that the number can be read back from the text as the error report does.
    QString serverErrorText(const QSqlError &error) const;
};

// The Oracle number in an error text ("ORA-" and five digits), or -1.
qint32 oracleNumberIn(const QString &text);

// The dialect of a Qt SQL driver name (QSQLITE, QPSQL, QOCI, QODBC); nullptr for any other.
// QODBC stands for Oracle until the connection says what it reaches (dialectOf).
// Dialects hold no state, so one shared instance per backend serves every session.
const Dialect *dialectForDriver(const QString &driver);

// The dialect of an open connection: through ODBC the database the driver reports
// (PostgreSQL, else Oracle), otherwise that of the Qt driver.
const Dialect *dialectOf(const QSqlDatabase &db);

// Opens an ODBC connection: DSN is a data source name or a whole connection string
// ("DRIVER=...;SERVER=..."); user and password are given to Qt's driver so that ";" and braces
// in them stay their own, in the form the installed Qt expects.
QString openOdbc(QSqlDatabase &db, const QString &dsn, const QString &user,
                 const QString &password);

// A value of an ODBC connection string as the value of one attribute: braced, with "}"
// doubled, when it holds a character that would end or change the attribute.
QString odbcAttributeValue(const QString &value);

// How Qt's ODBC driver puts the user name and password into the connection string: up to
// Qt 6.5 as they are given; from Qt 6.6 it wraps a value that holds ";" or begins with a quote
// in quotes itself ('"' or "'"), and leaves every other value as given.
enum class OdbcCredentialForm
{
    AsGiven,
    QuotedByQt
};
OdbcCredentialForm odbcCredentialForm(const QVersionNumber &qt);

// The user name or password to give Qt's driver in that form: braced by us where Qt passes it
// on as given, left to Qt where Qt quotes it (a second quoting would become part of it).
QString odbcCredential(const QString &value, OdbcCredentialForm form);

// The Qt SQL driver named by the DRIVER key of the configuration; empty means Oracle.
QString driverOrDefault(const QString &configured);
