/*
 * Backend-independent parts of the dialects: rewriting Oracle statement text for the other
 * backends, the default way to open a connection, Oracle-style error text, choosing a dialect, and
 * quoting ODBC credentials. adapt first changes the column types of table definitions, then
 * rewrites one-row probes and dump(x,16). serverErrorText and sessionLost rest on the numbers each
 * subclass gives through oracleErrorNumber. The three dialect instances are function statics, so
 * every caller shares them.
 */
#include "dialect.h"

#include "common/text/textvalue.h"
#include "dialect_oracle.h"
#include "dialect_postgres.h"
#include "dialect_sqlite.h"

#include <QRegularExpression>
#include <QSqlDriver>

#include <algorithm>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace {

// Oracle's column types in a table definition, as the other backends spell them.
QString withStandardTypes(QString ddl)
{
    using RE = QRegularExpression;
    static const RE tableDefinition(u"^\\s*(create|alter)\\s+table\\b"_s,
                                    RE::CaseInsensitiveOption);
    // Only statements that begin with create or alter table are rewritten. Any other statement
    // comes back unchanged, so a query keeps a column or function named date or number.
    if (!tableDefinition.match(ddl).hasMatch())
        return ddl;
    static const RE varchar2(u"\\bn?varchar2\\s*\\("_s, RE::CaseInsensitiveOption);
    static const RE number(u"\\bnumber\\b"_s, RE::CaseInsensitiveOption);
    static const RE date(u"\\bdate\\b"_s, RE::CaseInsensitiveOption);
    // Example: "create table t (a nvarchar2(10), b number, c date)" becomes "create table t (a
    // varchar(10), b numeric, c timestamp(0))".
    return ddl.replace(varchar2, u"varchar("_s)
        .replace(number, u"numeric"_s)
        .replace(date, u"timestamp(0)"_s);
}

} // namespace

Dialect::~Dialect() = default;

QString Dialect::open(QSqlDatabase &db, const QString &dsn, const QString &server,
                      const QString &user, const QString &password, const QString &) const
{
    db.setDatabaseName(dsn);
    if (!server.isEmpty()) {
        // "host:5432" sets host "host" and port 5432. A server without a colon sets only the host,
        // so the driver keeps its own port.
        db.setHostName(server.section(u':', 0, 0));
        const QString port = server.section(u':', 1, 1);
        if (!port.isEmpty())
            db.setPort(port.toInt());
    }
    db.setUserName(user);
    db.setPassword(password);
    return db.open() ? QString() : db.lastError().text();
}

QString Dialect::adapt(const QString &oracleSql) const
{
    // Oracle's one-row probe "... where rownum=1" is LIMIT 1 elsewhere.
    static const QRegularExpression rownum(u"\\s+where\\s+rownum\\s*=\\s*1\\s*$"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    // dump(<column or substr(...) of one>,16): the wide column's text itself.
    static const QRegularExpression dump(
        u"\\bdump\\(\\s*((?:substr\\([^()]*\\))|[A-Za-z_][\\w.]*)\\s*,\\s*16\\s*\\)"_s,
        QRegularExpression::CaseInsensitiveOption);
    QString sql = withStandardTypes(oracleSql);
    // Example: "select x from t where rownum=1" becomes "select x from t LIMIT 1", and
    // "dump(substr(marc03,1,10),16)" becomes "substr(marc03,1,10)". The rownum pattern matches
    // only at the end of the statement.
    return sql.replace(rownum, u" LIMIT 1"_s).replace(dump, u"\\1"_s);
}

QString Dialect::serverErrorText(const QSqlError &error) const
{
    // The database's own words come first; the driver's text is used only when those are empty.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (text.contains(u"ORA-"_s))
        return text;
    const int number = oracleErrorNumber(error);
    if (number < 0)
        return text;
    // The number is padded to five digits: 1 gives "ORA-00001: ...", which oracleNumberIn reads
    // back as 1.
    return u"ORA-%1: "_s.arg(number, 5, 10, QChar(u'0')) + text;
}

bool sessionLost(int oracleNumber)
{
    static constexpr int Lost[] = {28,   1012, 1041,  1089,  1092,  2396,  2399, 3113,
                                   3114, 3135, 12537, 12547, 12560, 12571, 25408};
    return std::find(std::begin(Lost), std::end(Lost), oracleNumber) != std::end(Lost);
}

qint32 oracleNumberIn(const QString &text)
{
    const qsizetype at = text.indexOf(u"ORA-"_s);
    // Only the first "ORA-" counts, and at most five characters after it are read: "ORA-03113: end
    // of file" gives 3113.
    return at < 0 ? -1 : qint32(leadingNumber(text.mid(at + 4, 5)));
}

const Dialect *dialectForDriver(const QString &driver)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    static const OracleDialect oracle;
    if (driver == u"QSQLITE"_s)
        return &sqlite;
    if (driver == u"QPSQL"_s)
        return &postgres;
    if (driver == u"QOCI"_s || driver == u"QODBC"_s)
        return &oracle;
    return nullptr;
}

const Dialect *dialectOf(const QSqlDatabase &db)
{
    // Through ODBC, a connection that reaches PostgreSQL gets the PostgreSQL dialect, and any
    // other target stays Oracle. A missing driver object also leaves it Oracle.
    if (db.driverName() == u"QODBC"_s && db.driver() &&
        db.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        return dialectForDriver(u"QPSQL"_s);
    return dialectForDriver(db.driverName());
}

QString odbcAttributeValue(const QString &value)
{
    static const QRegularExpression special(u"[;{}=]|^\\s|\\s$"_s);
    if (!value.contains(special))
        return value;
    // Example: "a}b;c" becomes "{a}}b;c}". A value with leading or trailing whitespace is braced
    // as well.
    return u'{' + QString(value).replace(u"}"_s, u"}}"_s) + u'}';
}

OdbcCredentialForm odbcCredentialForm(const QVersionNumber &qt)
{
    return qt >= QVersionNumber(6, 6) ? OdbcCredentialForm::QuotedByQt
                                      : OdbcCredentialForm::AsGiven;
}

QString odbcCredential(const QString &value, OdbcCredentialForm form)
{
    const bool quotedByQt =
        value.contains(u';') || value.startsWith(u'"') || value.startsWith(u'\'');
    // Under QuotedByQt, a value that Qt quotes itself passes unchanged. Any other value, such as
    // one holding only "{" or "=", is braced here.
    if (form == OdbcCredentialForm::QuotedByQt && quotedByQt)
        return value;
    return odbcAttributeValue(value);
}

QString openOdbc(QSqlDatabase &db, const QString &dsn, const QString &user, const QString &password)
{
    // The driver takes a name without "=" as a data source name and appends UID and PWD to the
    // connection string, in the form of the Qt version the program runs with.
    const OdbcCredentialForm form =
        odbcCredentialForm(QVersionNumber::fromString(QString::fromLatin1(qVersion())));
    db.setDatabaseName(dsn);
    db.setUserName(odbcCredential(user, form));
    db.setPassword(odbcCredential(password, form));
    return db.open() ? QString() : db.lastError().text();
}

QString driverOrDefault(const QString &configured)
{
    const QString driver = configured.trimmed().toUpper();
    // Example: " qpsql " gives "QPSQL"; an empty or blank setting gives "QOCI".
    return driver.isEmpty() ? u"QOCI"_s : driver;
}
