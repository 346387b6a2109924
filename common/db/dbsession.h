#pragma once

#include "schemafacts.h"
#include "selectresult.h"
#include "serverclock.h"
#include "statement.h"

#include <QString>

#include <memory>
#include <optional>

class Dialect;
class PreparedQueries;
class QSqlDatabase;
class QSqlQuery;

// Where a session connects: the database values of the configuration.
struct DbSettings
{
    QString driver; // Qt SQL driver; "" means QOCI
    QString name;   // Oracle service, ODBC DSN, PostgreSQL database, SQLite file
    QString server; // host[:port] where one is needed
    QString user;
    QString password;
    QString programDir; // a relative SQLite file lies here
};

// Why the last call of a session failed. code names the operation (1001 connect, 1003 select,
// 1005 execute), number the Oracle error number the error report acts on (440 for a failed
// connection, as the database client numbers it; -1 when the text carries none), text the
// database's words ("ORA-nnnnn: ..." where a number is known).
struct DbFailure
{
    // The number of a failed database client call, as the client numbers it.
    static constexpr qint32 ClientCallFailed = 440;

    qint32 code = 0;
    qint32 number = 0;
    QString text;
    QString proc;
    // The database ended the session: only a new connection goes on.
    bool sessionLost = false;
};

// How a select keeps its text values.
enum class TextValues
{
    Trimmed,     // blanks on the right removed, as the library reads text
    Exact,       // as stored, for record pieces joined unchanged
    DecodedDumps // dump(x,16) texts of wide MARC columns decoded (text otherwise trimmed)
};

// One database session: its connection, the statements it prepared, the last statement it ran
// and why its last call failed. It shows nothing and reports to nobody: each call says whether
// it worked, and lastFailure() says why not. A session is used on the thread that opened it.
class DbSession
{
public:
    DbSession();
    ~DbSession();
    DbSession(const DbSession &) = delete;
    DbSession &operator=(const DbSession &) = delete;

    // Opens a new connection (closing the one before) and runs the schema probes; notes whether
    // the catalogue keeps wide MARC columns.
    bool open(const DbSettings &settings);
    // Whether the connection is open; false before open and once the database client noticed
    // that the server ended it.
    bool isOpen() const;
    // Closes the connection, if any.
    void release();

    // Runs a select into r: a statement with values is bound where the backend compares bound
    // values as literals, otherwise its values are written in.
    bool select(const Statement &statement, SelectResult &r, TextValues texts);
    // Runs a statement without rows; mode 1 stores every empty literal '' as one blank ' '.
    bool execute(const QString &sql, qint16 mode);

    // Transactions; without an open transaction every statement is committed at once.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Whether the statement runs (a probe): nothing is recorded.
    bool runs(const QString &sql) const;
    // Takes the database-wide lock of one synchronisation at a time, held until the session
    // ends: whether it was free (a backend without such a lock counts as taken); nothing when
    // the statement failed.
    std::optional<bool> takeSessionLock();
    // The statement of that lock; "" when the backend has none.
    QString sessionLockStatement() const;
    // Where the backend has no such lock (Oracle without extra grants): the run's row of the
    // upload-error table, locked without waiting inside a transaction left open, never
    // committed, until rollback() or the end of the session. Whether it was free; nothing when
    // a statement failed otherwise. The first run that finds no row puts it in.
    std::optional<bool> takeLockRow();
    // The lock row's statements, in the order takeLockRow runs them.
    static const QString LockRowSelect;
    static const QString LockRowInsert;
    // The file of a database held in one file (SQLite), "" for a server database.
    QString databaseFile() const;
    // The server's date and time ("yyyy-mm-dd hh:mm:ss"); "" and *error on failure. When the
    // backend's usual way fails for good and a second way works, the session switches to it;
    // the call that switches sets *switchNote to why.
    QString serverDate(QString *error, QString *switchNote);
    // Which way serverDate reads the date (after a switch, with why).
    QString serverDateWay() const;

    // marc_data keeps wide columns (marc03 declared above 2000).
    bool unicodeMarc() const { return wideMarcColumn(m_marcColumn); }
    // What the catalogue said of marc_data.marc03 when the session opened; nullopt when it
    // found no such column.
    const std::optional<ColumnFacts> &marcColumn() const { return m_marcColumn; }
    // Where a table named without an owner lies for this session; nullopt when it sees none.
    std::optional<TableLocation> locateTable(const QString &table) const;
    // The Oracle text of the last statement the session ran itself (the probes of open).
    QString lastStatement() const { return m_lastStatement; }
    const DbFailure &lastFailure() const { return m_failure; }

private:
    QSqlDatabase connection() const;
    const Dialect *dialect() const;
    QString openAndProbe(const DbSettings &settings, const Dialect &driverDialect);
    bool probe(QSqlDatabase &db, const Dialect &dialect, const QString &sql, QString *error);
    bool fail(qint32 code, const QString &proc, const QSqlQuery &query);
    bool notConnected(qint32 code, const QString &proc);
    enum class RowLock
    {
        Taken,
        Held,
        Missing,
        Failed
    };
    RowLock lockRowOnce();
    bool readRows(QSqlQuery &query, TextValues texts, SelectResult &r);
    QSqlQuery *prepared(QSqlDatabase &db, const Dialect &dialect, const QString &sql);
    bool selectBound(QSqlDatabase &db, const Dialect &dialect, const Statement &statement,
                     SelectResult &r, TextValues texts);

    QString m_name; // of the Qt SQL connection; "" before the first open
    std::unique_ptr<PreparedQueries> m_prepared;
    QString m_lastStatement;
    DbFailure m_failure;
    bool m_inTransaction = false;
    std::optional<ColumnFacts> m_marcColumn;
    ServerClock m_clock;
};
