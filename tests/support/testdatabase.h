#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh, empty database of one backend for one test: a SQLite file in a temporary folder,
// or a new database on the PostgreSQL test cluster named by CARDSYS_TEST_PG ("host:port",
// user postgres, set by scripts/test), dropped again when the object goes. The ODBC backend is
// such a PostgreSQL database that the programs reach through QODBC and the PostgreSQL ODBC
// driver; the test's own connections (connect, execute) use QPSQL.
class TestDatabase
{
public:
    enum Backend
    {
        SQLite,
        PostgreSQL,
        ODBC
    };

    explicit TestDatabase(Backend backend);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // Whether the backend can be used here; why not in *reason.
    static bool available(Backend backend, QString *reason);
    static QString backendName(Backend backend);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    Backend backend() const { return m_backend; }
    // The Qt SQL driver the programs use.
    QString driver() const;
    // The SQLite file path, or the PostgreSQL database name.
    QString name() const { return m_name; }
    // The configuration's DSN: the name, or for ODBC a connection string.
    QString dsn() const;
    // "host:port" for PostgreSQL, "" for SQLite.
    QString server() const;
    QString user() const;
    // A folder that lives as long as the database, for configuration and log files.
    QString folder() const { return m_dir.path(); }

    // A new connection of its own, for fixtures and checks.
    QSqlDatabase connect(const QString &connectionName) const;
    // Runs statements separated by ";" at line ends on a connection of its own; "" or the error.
    QString execute(const QString &script) const;

    // Writes a corvex.ini for this database into folder() and returns its path.
    QString writeConfig() const;

private:
    Backend m_backend;
    QTemporaryDir m_dir;
    QString m_name;
    QString m_error;
};

// Skips a test row when its backend is missing, except in CI, where a missing PostgreSQL
// is a failure.
#define REQUIRE_BACKEND(backend)                                                                   \
    do {                                                                                           \
        QString reason_;                                                                           \
        if (!TestDatabase::available(backend, &reason_)) {                                         \
            if (!qEnvironmentVariableIsEmpty("CI"))                                                \
                QFAIL(qPrintable(reason_));                                                        \
            QSKIP(qPrintable(reason_));                                                            \
        }                                                                                          \
    } while (false)
