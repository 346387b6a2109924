/*
 * DbSession owns one named Qt SQL connection: open() registers it under a fresh name, opens it
 * through the driver's dialect or ODBC, starts the session the database behind it needs, and
 * probes the library tables before reporting success. Selects and statements then run through the
 * dialect the connection actually reaches, and every stored value is turned into text or an empty
 * value by its column type. A failing call returns false and leaves its code, number, text,
 * procedure and whether the session ended in m_failure. Prepared statements, transaction state and
 * the lock row all belong to the current connection, and release(), which the destructor also
 * calls, drops them.
 */
#include "dbsession.h"

#include "common/text/sqlhelpers.h"
#include "common/text/textvalue.h"
#include "dialect.h"
#include "odbcdiagnostics.h"
#include "oracledump.h"
#include "preparedqueries.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

// Types not listed give 0, which storedValue turns into an empty QVariant, as it does for
// FieldLongRaw.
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

// Only blanks are removed: "ab  " becomes "ab", "   " becomes "", and tabs stay.
QString rightTrimmed(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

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

// Null text and date values become "", null numbers "0"; every non-empty result is a QString.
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
        // Exact keeps trailing blanks and never decodes dumps.
        if (texts == TextValues::Exact)
            return value.toString();
        const QString text = rightTrimmed(value.toString());
        const bool decodeDumps = texts == TextValues::DecodedDumps;
        // Only a trimmed text beginning "Typ=" or equal to "NULL" is decoded; any other text in a
        // dump select stays as read.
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

// The failure of a statement; through ODBC with the SQLSTATE as its native code, the one code
// every ODBC driver reports the same way.
QSqlError failureOf(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    const QString state = odbcSqlState(query);
    if (state.isEmpty())
        return error;
    // The database's texts and the error type are kept; only the native code is replaced by the
    // SQLSTATE.
    return QSqlError(error.driverText(), error.databaseText(), error.type(), state);
}

} // namespace

DbSession::DbSession() = default;

DbSession::~DbSession()
{
    release();
}

// false keeps the lookup from opening the connection; with no name the result is an invalid
// connection.
QSqlDatabase DbSession::connection() const
{
    return m_name.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(m_name, false);
}

// What the connection reaches decides (through ODBC, the database behind it).
const Dialect *DbSession::dialect() const
{
    const QSqlDatabase db = connection();
    return db.isValid() ? dialectOf(db) : nullptr;
}

// Always returns false so a caller can hand it back directly; the Oracle number is read out of the
// dialect's text.
bool DbSession::fail(qint32 code, const QString &proc, const QSqlQuery &query)
{
    const QSqlError error = failureOf(query);
    const Dialect *sessionDialect = dialect();
    const QString text = sessionDialect ? sessionDialect->serverErrorText(error) : error.text();
    m_failure = {code, oracleNumberIn(text), text, proc,
                 sessionDialect ? sessionDialect->endsSession(error) : false};
    return false;
}

// A statement without an open session: Oracle's "not connected", which offers a reconnect.
bool DbSession::notConnected(qint32 code, const QString &proc)
{
    // The last field marks the session as ended, the same flag a dialect's endsSession sets.
    m_failure = {code, 3114, u"ORA-03114: not connected to the database"_s, proc, true};
    return false;
}

// Column types are fixed once from the record; r is replaced only on success, so a failing read
// leaves the caller's earlier result as it was.
bool DbSession::readRows(QSqlQuery &query, TextValues texts, SelectResult &r)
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
    // An error during next() ends the loop like the last row would, so it is checked only
    // afterwards.
    if (query.lastError().isValid())
        return fail(1003, u"LIB_DB_Select"_s, query);
    r = std::move(result);
    return true;
}

// The statement prepared from sql, prepared now if it is new; nullptr (the failure recorded)
// when it cannot be.
QSqlQuery *DbSession::prepared(QSqlDatabase &db, const Dialect &dialect, const QString &sql)
{
    if (!m_prepared)
        m_prepared = std::make_unique<PreparedQueries>();
    // The cache is keyed by the statement as given, not by the dialect's adapted form.
    if (QSqlQuery *known = m_prepared->find(sql))
        return known;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(dialect.adapt(sql))) {
        fail(1003, u"LIB_DB_Select"_s, query);
        return nullptr;
    }
    return &m_prepared->keep(sql, std::move(query));
}

// The statement prepared once per session and run with its values bound.
bool DbSession::selectBound(QSqlDatabase &db, const Dialect &dialect, const Statement &statement,
                            SelectResult &r, TextValues texts)
{
    QSqlQuery *query = prepared(db, dialect, statement.sql);
    if (!query)
        return false;
    // Values are bound by position in the order the statement lists them.
    for (qsizetype i = 0; i < statement.values.size(); ++i)
        query->bindValue(int(i), statement.values[i]);
    const bool ran = query->exec();
    const bool read = ran ? readRows(*query, texts, r) : fail(1003, u"LIB_DB_Select"_s, *query);
    // Done with its rows: a statement left active would hold SQLite's read lock.
    query->finish();
    // A failure while reading rows also drops the statement, not only a failed exec.
    if (!read)
        m_prepared->forget(statement.sql); // prepared afresh next time
    return read;
}

bool DbSession::select(const Statement &statement, SelectResult &r, TextValues texts)
{
    const Dialect *sessionDialect = dialect();
    QSqlDatabase db = connection();
    if (!sessionDialect || !db.isOpen())
        return notConnected(1003, u"LIB_DB_Select"_s);
    if (texts == TextValues::DecodedDumps && !sessionDialect->dumpsWideColumns())
        texts = TextValues::Exact; // the wide columns come as their text
    // Binding needs both values and a dialect that binds them; otherwise the statement's text
    // form, carrying its values, runs unprepared.
    if (!statement.values.isEmpty() && sessionDialect->bindsValues())
        return selectBound(db, *sessionDialect, statement, r, texts);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sessionDialect->adapt(statement.text())))
        return fail(1003, u"LIB_DB_Select"_s, query);
    return readRows(query, texts, r);
}

bool DbSession::execute(const QString &sql, qint16 mode)
{
    QString statement = sql.trimmed();
    // Mode 1 turns an empty literal into a single blank: "set a=''" runs as "set a=' '".
    if (mode == 1)
        statement = LIB_Replace(statement, u"''"_s, u"' '"_s);
    const Dialect *sessionDialect = dialect();
    QSqlDatabase db = connection();
    if (!sessionDialect || !db.isOpen())
        return notConnected(1005, u"LIB_DB_Execute"_s);
    QSqlQuery query(db);
    if (!query.exec(sessionDialect->adapt(statement)))
        return fail(1005, u"LIB_DB_Execute"_s, query);
    return true;
}

// Runs one probe of the connection, kept as the last statement.
bool DbSession::probe(QSqlDatabase &db, const Dialect &dialect, const QString &sql, QString *error)
{
    // Stored before running, so after a failed probe it names the statement that failed.
    m_lastStatement = sql;
    QSqlQuery query(db);
    if (query.exec(dialect.adapt(sql)))
        return true;
    *error = dialect.serverErrorText(query.lastError());
    return false;
}

// Opens the connection, starts its session as what it reaches needs and probes the schema;
// "" or why not.
QString DbSession::openAndProbe(const DbSettings &settings, const Dialect &driverDialect)
{
    // open() has registered the connection under m_name before this call; the precision policy
    // must be set before the connection opens.
    QSqlDatabase db = connection();
    // Numbers with every digit the database holds: an 18-digit card number must not round.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // ODBC connections open through openOdbc with name, user and password only; other drivers open
    // through their dialect, which also gets the server and program directory.
    QString error = db.driverName() == u"QODBC"_s
                        ? openOdbc(db, settings.name, settings.user, settings.password)
                        : driverDialect.open(db, settings.name, settings.server, settings.user,
                                             settings.password, settings.programDir);
    if (!error.isEmpty())
        return error;
    // The dialect is chosen again from the open connection, because through ODBC it may differ
    // from the driver's.
    const Dialect *reached = dialectOf(db);
    if (!reached)
        return u"unknown database type"_s;
    error = reached->startSession(db);
    if (!error.isEmpty())
        return error;
    // The storage form of MARC records: wide columns are declared above 2000.
    if (!probe(db, *reached, u"select marc03 from marc_data where rownum=1"_s, &error))
        return error;
    m_marcColumn = reached->columnFacts(db, u"marc_data"_s, u"marc03"_s);
    // The first probe that fails stops the opening and its text is returned.
    for (const QString &sql : {u"select * from marc where rownum=1"_s,
                               u"select marc_idx_cont from marc_idx where rownum=1"_s,
                               u"select * from max_class_serial where rownum=1"_s}) {
        if (!probe(db, *reached, sql, &error))
            return error;
    }
    return {};
}

bool DbSession::open(const DbSettings &settings)
{
    // Cleared first, so a failed open leaves no facts of an earlier connection behind.
    m_lastStatement.clear();
    m_marcColumn.reset();
    const QString driver = driverOrDefault(settings.driver);
    const Dialect *driverDialect = dialectForDriver(driver);
    if (!driverDialect || !QSqlDatabase::isDriverAvailable(driver)) {
        // A driver that is missing or has no dialect fails before any earlier connection is
        // released.
        m_failure = {1001, DbFailure::ClientCallFailed,
                     u"the database driver "_s + driver + u" is not available"_s,
                     u"LIB_DB_Connect"_s};
        return false;
    }
    release();
    // A fresh name for each open keeps a new connection from ever reusing a released one.
    m_name = u"cardsys-"_s + QUuid::createUuid().toString(QUuid::Id128);
    // Registered even when the opening then fails; m_name keeps it until the next release.
    QSqlDatabase::addDatabase(driver, m_name);
    const QString error = openAndProbe(settings, *driverDialect);
    if (error.isEmpty())
        return true;
    m_failure = {1001, DbFailure::ClientCallFailed, error, u"LIB_DB_Connect"_s};
    return false;
}

bool DbSession::isOpen() const
{
    return connection().isOpen();
}

// Prepared statements are dropped before closing, and the local handle leaves its scope before
// removeDatabase so no copy of the connection is still in use.
void DbSession::release()
{
    if (m_name.isEmpty())
        return;
    if (m_prepared)
        m_prepared->clear(); // its statements belong to the connection
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_inTransaction = false;
}

void DbSession::begin()
{
    // The driver's answer is not checked; the flag is set in any case.
    connection().transaction();
    m_inTransaction = true;
}

void DbSession::commit()
{
    // Only a transaction begun through begin() is committed; otherwise nothing is sent.
    if (m_inTransaction)
        connection().commit();
    m_inTransaction = false;
}

void DbSession::rollback()
{
    if (m_inTransaction)
        connection().rollback();
    m_inTransaction = false;
}

bool DbSession::runs(const QString &sql) const
{
    const Dialect *sessionDialect = dialect();
    QSqlDatabase db = connection();
    if (!sessionDialect || !db.isOpen())
        return false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    return query.exec(sessionDialect->adapt(sql));
}

QString DbSession::sessionLockStatement() const
{
    const Dialect *sessionDialect = dialect();
    return sessionDialect ? sessionDialect->sessionLockStatement() : QString();
}

// No lock statement for this database counts as taken; a failing select gives nullopt, and the
// first value of the first row decides, so "t", "true" or "1" (any case) is true.
std::optional<bool> DbSession::takeSessionLock()
{
    const QString sql = sessionLockStatement();
    if (sql.isEmpty())
        return true;
    SelectResult r;
    if (!select(Statement{sql, {}}, r, TextValues::Trimmed))
        return std::nullopt;
    const QString answer = r.text(0, 0).toLower();
    return answer == u"true"_s || answer == u"t"_s || answer == u"1"_s;
}

const QString DbSession::LockRowSelect =
    u"select error_id from lt_up_error where error_id = 'LK' for update nowait"_s;
const QString DbSession::LockRowInsert =
    u"insert into lt_up_error (error_id, error_string, error_date) values "_s
    u"('LK', 'cardsync run lock', '')"_s;

// One attempt at the lock row in a new transaction, which stays open when the row is taken.
DbSession::RowLock DbSession::lockRowOnce()
{
    // When the row is taken the transaction stays open and holds it, so the caller's later commit
    // or rollback releases the row.
    begin();
    SelectResult r;
    const bool ran = select(Statement{LockRowSelect, {}}, r, TextValues::Trimmed);
    if (ran && r.recordCount() > 0)
        return RowLock::Taken;
    // Oracle's 54: resource busy, another session holds the row.
    const bool held = !ran && m_failure.number == 54;
    rollback();
    // A select that ran but found no row means Missing; a failure with number 54 means Held; any
    // other failure means Failed. Only Taken leaves the transaction open.
    return ran ? RowLock::Missing : held ? RowLock::Held : RowLock::Failed;
}

// True when this session holds the row, false when another does, nullopt on any other failure;
// when the row is still missing after the insert, the result is also nullopt.
std::optional<bool> DbSession::takeLockRow()
{
    RowLock lock = lockRowOnce();
    // lockRowOnce has rolled back, so no transaction is open and the insert commits by itself.
    if (lock == RowLock::Missing) {
        // The first run on this database puts the row in (committed at once) for every run.
        if (!execute(LockRowInsert, 0))
            return std::nullopt;
        lock = lockRowOnce();
    }
    if (lock == RowLock::Taken || lock == RowLock::Held)
        return lock == RowLock::Taken;
    return std::nullopt;
}

QString DbSession::databaseFile() const
{
    const Dialect *sessionDialect = dialect();
    return sessionDialect ? sessionDialect->databaseFile(connection()) : QString();
}

std::optional<TableLocation> DbSession::locateTable(const QString &table) const
{
    const Dialect *sessionDialect = dialect();
    QSqlDatabase db = connection();
    // Without an open connection there is nothing to ask and nullopt is returned.
    if (!sessionDialect || !db.isOpen())
        return std::nullopt;
    return sessionDialect->locateTable(db, table);
}

QString DbSession::serverDate(QString *error, QString *switchNote)
{
    const Dialect *sessionDialect = dialect();
    QSqlDatabase db = connection();
    if (!sessionDialect || !db.isOpen()) {
        *error = u"no open database session"_s;
        return {};
    }
    const auto usual = [&](QString *why) { return sessionDialect->serverDate(db, why); };
    const auto second = [&](QString *why) { return sessionDialect->secondServerDate(db, why); };
    // A second reading is passed only when the dialect names a second way to read the date;
    // otherwise an empty Reading goes to the clock.
    return m_clock.read(usual,
                        sessionDialect->secondServerDateWay().isEmpty()
                            ? ServerClock::Reading()
                            : ServerClock::Reading(second),
                        error, switchNote);
}

QString DbSession::serverDateWay() const
{
    const Dialect *sessionDialect = dialect();
    // With no connection there is no dialect, and the result is empty.
    return sessionDialect
               ? m_clock.way(sessionDialect->serverDateWay(), sessionDialect->secondServerDateWay())
               : QString();
}
