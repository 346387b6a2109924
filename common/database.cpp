#include "database.h"

#include "config.h"
#include "dialect.h"
#include "errorreport.h"
#include "odbcdiagnostics.h"
#include "oracledump.h"
#include "preparedqueries.h"
#include "sqlhelpers.h"
#include "textvalue.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint32 ErrAutomation = 440; // the run-time number of a failing database client call

QSqlDatabase session(const LibContext &lib)
{
    return lib.gSession.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(lib.gSession, false);
}

// What the session's connection reaches decides (through ODBC, the database behind it).
const Dialect *sessionDialect(const LibContext &lib)
{
    const QSqlDatabase db = session(lib);
    return db.isValid() ? dialectOf(db) : dialectForDriver(driverOrDefault(lib.gDBDriver));
}

int typeCode(const QSqlField &field)
{
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return FieldInteger;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldLong;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldDouble;
    case QMetaType::QString:
    case QMetaType::QChar:
        return FieldText;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return FieldDate;
    case QMetaType::QByteArray:
        return FieldLongRaw;
    default:
        return 0;
    }
}

QString rightTrimmed(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

// How a select stores its text values.
enum class TextValues
{
    Trimmed,
    Exact,
    DecodedDumps
};

// A date, time or timestamp column as the text the programs use for dates everywhere.
QString dateText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss"_s);
    default:
        return value.toString();
    }
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A number column's value as exact decimal text, never through a double where the driver
// gives more: drivers give NUMBER and NUMERIC as text, integers as integers.
QString numberText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return shortestDecimalText(value.toDouble());
    case QMetaType::QString:
        return exactNumberText(value.toString());
    case QMetaType::QByteArray:
        return exactNumberText(QString::fromLatin1(value.toByteArray()));
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
        return QString::number(value.toULongLong());
    default:
        return QString::number(value.toLongLong());
    }
}

QVariant storedValue(const QVariant &value, int type, TextValues texts)
{
    switch (type) {
    case FieldDate:
        return value.isNull() ? u""_s : dateText(value);
    case FieldText: {
        if (value.isNull())
            return u""_s;
        // SQLite keeps a number in a column of any declared type.
        if (isNumber(value))
            return numberText(value);
        if (texts == TextValues::Exact)
            return value.toString();
        const QString text = rightTrimmed(value.toString());
        const bool decodeDumps = texts == TextValues::DecodedDumps;
        if (decodeDumps && (text.startsWith(u"Typ="_s) || text == u"NULL"_s))
            return DumpToText(text);
        return text;
    }
    case FieldInteger:
    case FieldLong:
    case FieldDouble:
        return value.isNull() ? u"0"_s : numberText(value);
    default:
        return {};
    }
}

void recordFailure(LibContext &lib, qint32 code, const QString &proc, const QString &description,
                   qint32 number)
{
    lib.presenter.beep();
    lib.gErr.ErrCode = code;
    lib.gErr.ErrNo = number;
    lib.gErr.ErrDesc = description;
    lib.gErr.ErrProc = proc;
}

// The failure of a statement; through ODBC with the SQLSTATE as its native code, the one code
// every ODBC driver reports the same way.
QSqlError failureOf(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    const QString state = odbcSqlState(query);
    if (state.isEmpty())
        return error;
    return QSqlError(error.driverText(), error.databaseText(), error.type(), state);
}

// Remembers the database's text of a failed statement and records the failure.
qint16 statementFailure(LibContext &lib, qint32 code, const QString &proc, const QSqlQuery &query)
{
    const QSqlError error = failureOf(query);
    const Dialect *dialect = sessionDialect(lib);
    lib.gLastServerError = dialect ? dialect->serverErrorText(error) : error.text();
    recordFailure(lib, code, proc, lib.gLastServerError, LIB_DB_OraErrNo(lib));
    return -1;
}

// A statement without an open session: Oracle's "not connected", which offers a reconnect.
qint16 noSession(LibContext &lib, qint32 code, const QString &proc)
{
    lib.gLastServerError = u"ORA-03114: not connected to the database"_s;
    recordFailure(lib, code, proc, lib.gLastServerError, 3114);
    return -1;
}

// The rows of an executed select into r, the values stored by type.
qint16 readRows(LibContext &lib, QSqlQuery &query, TextValues texts, SelectResult &r)
{
    const QSqlRecord record = query.record();
    QList<SelectResult::Field> fields;
    QList<int> types;
    for (int j = 0; j < record.count(); ++j) {
        types.append(typeCode(record.field(j)));
        fields.append({record.fieldName(j), types.last()});
    }
    SelectResult result(fields);
    while (query.next()) {
        QVariantList row;
        row.reserve(types.size());
        for (int j = 0; j < types.size(); ++j)
            row.append(storedValue(query.value(j), types[j], texts));
        result.appendRow(std::move(row));
    }
    if (query.lastError().isValid())
        return statementFailure(lib, 1003, u"LIB_DB_Select"_s, query);
    r = std::move(result);
    return 0;
}

// The session's statement prepared from sql, prepared now if it is new; nullptr (the failure
// recorded) when it cannot be.
QSqlQuery *preparedQuery(LibContext &lib, QSqlDatabase &db, const Dialect &dialect,
                         const QString &sql)
{
    if (!lib.gPrepared)
        lib.gPrepared = std::make_unique<PreparedQueries>();
    if (QSqlQuery *known = lib.gPrepared->find(sql))
        return known;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(dialect.adapt(sql))) {
        statementFailure(lib, 1003, u"LIB_DB_Select"_s, query);
        return nullptr;
    }
    return &lib.gPrepared->keep(sql, std::move(query));
}

// The statement prepared once per session and run with its values bound.
qint16 selectBound(LibContext &lib, QSqlDatabase &db, const Dialect &dialect,
                   const Statement &statement, SelectResult &r, TextValues texts)
{
    QSqlQuery *query = preparedQuery(lib, db, dialect, statement.sql);
    if (!query)
        return -1;
    for (qsizetype i = 0; i < statement.values.size(); ++i)
        query->bindValue(int(i), statement.values[i]);
    const bool ran = query->exec();
    const qint16 result = ran ? readRows(lib, *query, texts, r)
                              : statementFailure(lib, 1003, u"LIB_DB_Select"_s, *query);
    // Done with its rows: a statement left active would hold SQLite's read lock.
    query->finish();
    if (result < 0)
        lib.gPrepared->forget(statement.sql); // prepared afresh next time
    return result;
}

// Every select: a statement with values is bound where the backend compares bound values as it
// compares literals, otherwise the values are written in and the text runs as it stands.
qint16 select(LibContext &lib, const Statement &statement, SelectResult &r, TextValues texts)
{
    const Dialect *dialect = sessionDialect(lib);
    QSqlDatabase db = session(lib);
    if (!dialect || !db.isOpen())
        return noSession(lib, 1003, u"LIB_DB_Select"_s);
    if (texts == TextValues::DecodedDumps && !dialect->dumpsWideColumns())
        texts = TextValues::Exact; // the wide columns come as their text
    if (!statement.values.isEmpty() && dialect->bindsValues())
        return selectBound(lib, db, *dialect, statement, r, texts);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(dialect->adapt(statement.text())))
        return statementFailure(lib, 1003, u"LIB_DB_Select"_s, query);
    return readRows(lib, query, texts, r);
}

// Runs one probe of the connection; the statement stays in gSQL.
bool probe(LibContext &lib, QSqlDatabase &db, const Dialect &dialect, const QString &sql,
           QString *error)
{
    lib.gSQL = sql;
    QSqlQuery query(db);
    if (query.exec(dialect.adapt(sql)))
        return true;
    *error = dialect.serverErrorText(query.lastError());
    return false;
}

// Opens the connection and starts its session as what it reaches needs; "" or why not.
QString openSession(LibContext &lib, QSqlDatabase &db, const Dialect &driverDialect)
{
    // Numbers with every digit the database holds: an 18-digit card number must not round.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QString error = db.driverName() == u"QODBC"_s
                              ? openOdbc(db, lib.gDBName, lib.gDBUser, lib.gDBPassword)
                              : driverDialect.open(db, lib.gDBName, lib.gDBServer, lib.gDBUser,
                                                   lib.gDBPassword, LIB_ProgramDir(lib));
    if (!error.isEmpty())
        return error;
    const Dialect *dialect = dialectOf(db);
    return dialect ? dialect->startSession(db) : u"unknown database type"_s;
}

QString openAndProbe(LibContext &lib, QSqlDatabase &db, const Dialect &driverDialect)
{
    QString error = openSession(lib, db, driverDialect);
    if (!error.isEmpty())
        return error;
    const Dialect &dialect = *dialectOf(db);
    // The storage form of MARC records: wide columns are declared above 2000.
    if (!probe(lib, db, dialect, u"select marc03 from marc_data where rownum=1"_s, &error))
        return error;
    lib.gUnicodeMarc = dialect.declaredSize(db, u"marc_data"_s, u"marc03"_s) > 2000;
    for (const QString &sql : {u"select * from marc where rownum=1"_s,
                               u"select marc_idx_cont from marc_idx where rownum=1"_s,
                               u"select * from max_class_serial where rownum=1"_s}) {
        if (!probe(lib, db, dialect, sql, &error))
            return error;
    }
    return {};
}

} // namespace

qint16 LIB_DB_Connect(LibContext &lib)
{
    const QString driver = driverOrDefault(lib.gDBDriver);
    const Dialect *dialect = dialectForDriver(driver);
    if (!dialect || !QSqlDatabase::isDriverAvailable(driver)) {
        recordFailure(lib, 1001, u"LIB_DB_Connect"_s,
                      u"the database driver "_s + driver + u" is not available"_s, ErrAutomation);
        return -1;
    }

    lib.presenter.setBusy(true);
    LIB_DB_Release(lib);
    lib.gSession = u"cardsys-"_s + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, lib.gSession);
        error = openAndProbe(lib, db, *dialect);
    }
    lib.presenter.setBusy(false);
    if (error.isEmpty())
        return 0;
    lib.gLastServerError = error;
    recordFailure(lib, 1001, u"LIB_DB_Connect"_s, error, ErrAutomation);
    return -1;
}

qint16 LIB_DB_Close(LibContext &)
{
    return 0;
}

bool LIB_DB_IsOpen(const LibContext &lib)
{
    return session(lib).isOpen();
}

void LIB_DB_Release(LibContext &lib)
{
    if (lib.gSession.isEmpty())
        return;
    if (lib.gPrepared)
        lib.gPrepared->clear(); // its statements belong to the connection
    {
        QSqlDatabase db = QSqlDatabase::database(lib.gSession, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(lib.gSession);
    lib.gSession.clear();
}

qint16 LIB_DB_Select(LibContext &lib, const QString &sql, SelectResult &r)
{
    return select(lib, Statement{sql, {}}, r, TextValues::Trimmed);
}

qint16 LIB_DB_SelectExact(LibContext &lib, const QString &sql, SelectResult &r)
{
    return select(lib, Statement{sql, {}}, r, TextValues::Exact);
}

qint16 LIB_DB_SelectMarc(LibContext &lib, const QString &sql, SelectResult &r)
{
    return LIB_DB_SelectMarc(lib, Statement{sql, {}}, r);
}

qint16 LIB_DB_Select(LibContext &lib, const Statement &statement, SelectResult &r)
{
    return select(lib, statement, r, TextValues::Trimmed);
}

qint16 LIB_DB_SelectExact(LibContext &lib, const Statement &statement, SelectResult &r)
{
    return select(lib, statement, r, TextValues::Exact);
}

qint16 LIB_DB_SelectMarc(LibContext &lib, const Statement &statement, SelectResult &r)
{
    return select(lib, statement, r,
                  lib.gUnicodeMarc ? TextValues::DecodedDumps : TextValues::Trimmed);
}

qint16 LIB_DB_Execute(LibContext &lib, const QString &sql, qint16 mode)
{
    QString statement = sql.trimmed();
    if (mode == 1)
        statement = LIB_Replace(statement, u"''"_s, u"' '"_s);
    const Dialect *dialect = sessionDialect(lib);
    QSqlDatabase db = session(lib);
    if (!dialect || !db.isOpen())
        return noSession(lib, 1005, u"LIB_DB_Execute"_s);
    QSqlQuery query(db);
    if (!query.exec(dialect->adapt(statement)))
        return statementFailure(lib, 1005, u"LIB_DB_Execute"_s, query);
    return 0;
}

qint16 LIB_DB_BeginTrans(LibContext &lib)
{
    session(lib).transaction();
    lib.gInTrans = true;
    return 0;
}

qint16 LIB_DB_CommitTrans(LibContext &lib)
{
    // Without an open transaction every statement has been committed already.
    if (lib.gInTrans)
        session(lib).commit();
    lib.gInTrans = false;
    return 0;
}

qint16 LIB_DB_Rollback(LibContext &lib)
{
    if (lib.gInTrans)
        session(lib).rollback();
    lib.gInTrans = false;
    return 0;
}

QString LIB_GetServerDate(LibContext &lib)
{
    const Dialect *dialect = sessionDialect(lib);
    QSqlDatabase db = session(lib);
    QString error = u"no open database session"_s;
    if (dialect && db.isOpen()) {
        const QString date = dialect->serverDate(db, &error);
        if (!date.isEmpty())
            return date;
    }
    // The report is about the clock, not about an older failure still on record.
    lib.gErr.clear();
    lib.gPendingError = {ErrAutomation, u"LIB_GetServerDate"_s, error};
    LIB_DB_ShowError(lib);
    return {};
}

qint32 LIB_DB_OraErrNo(const LibContext &lib)
{
    const qsizetype at = lib.gLastServerError.indexOf(u"ORA-"_s);
    if (at < 0)
        return -1;
    return qint32(leadingNumber(lib.gLastServerError.mid(at + 4, 5)));
}

bool LIB_DB_Runs(const LibContext &lib, const QString &sql)
{
    const Dialect *dialect = sessionDialect(lib);
    QSqlDatabase db = session(lib);
    if (!dialect || !db.isOpen())
        return false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    return query.exec(dialect->adapt(sql));
}

QString LIB_DB_File(const LibContext &lib)
{
    const Dialect *dialect = sessionDialect(lib);
    return dialect ? dialect->databaseFile(session(lib)) : QString();
}

qint16 LIB_DB_SessionLock(LibContext &lib, bool *taken)
{
    *taken = true;
    const Dialect *dialect = sessionDialect(lib);
    const QString sql = dialect ? dialect->sessionLockStatement() : QString();
    if (sql.isEmpty())
        return 0;
    SelectResult r;
    lib.gSQL = sql;
    if (LIB_DB_Select(lib, sql, r) < 0)
        return -1;
    const QString answer = r.text(0, 0).toLower();
    *taken = answer == u"true"_s || answer == u"t"_s || answer == u"1"_s;
    return 0;
}
