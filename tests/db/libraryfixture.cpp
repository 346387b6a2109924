/*
 * Implements the database test fixture and two query helpers. OpenTestDatabase opens a connection
 * under a new UUID-based name, so several fixtures can be open at once, and it records the reason
 * when the database or the connection fails. selectRows turns every value into canonical text, so
 * rows from different backends compare as plain strings, and selectCount reads a single number out
 * of it.
 */
#include "libraryfixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

QString canonical(const QVariant &value)
{
    // Checked before the number test, so a NULL in a numeric column becomes "<null>" and not "0".
    if (value.isNull())
        return u"<null>"_s;
    if (isNumber(value))
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

} // namespace

OpenTestDatabase::OpenTestDatabase(TestDatabase::Backend backend)
    : m_database(backend),
      m_connectionName(u"fixture-"_s + QUuid::createUuid().toString(QUuid::Id128))
{
    if (!m_database.isValid()) {
        m_error = m_database.error();
        return;
    }
    m_db = m_database.connect(m_connectionName);
    if (!m_db.open())
        m_error = m_db.lastError().text();
}

OpenTestDatabase::~OpenTestDatabase()
{
    m_db.close();
    // Drops this handle before removeDatabase, so the connection is no longer held when it is
    // removed.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QList<QStringList> selectRows(const QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // error must not be null; it is written only when the select fails.
    if (!query.exec(sql)) {
        *error = query.lastError().text() + u" in: "_s + sql;
        return {};
    }
    QList<QStringList> rows;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row.append(canonical(query.value(i)));
        rows.append(row);
    }
    return rows;
}

int selectCount(const QSqlDatabase &db, const QString &sql, QString *error)
{
    const QList<QStringList> rows = selectRows(db, sql, error);
    // A failed select has already set error. A select that returns no row gets "no row from"
    // instead.
    if (rows.isEmpty() || rows.first().isEmpty()) {
        if (error->isEmpty())
            *error = u"no row from: "_s + sql;
        return -1;
    }
    // The first value is in canonical text, so a count of 3 arrives as "3" and converts to 3.
    return rows.first().first().toInt();
}
