/*
 * Queues rows and writes each batch as one multi-row INSERT. A batch holds as many rows as fit
 * under 900 bound values. The statement for a full batch is prepared once and kept in m_fullBatch;
 * a shorter last batch gets a query of its own. m_error also serves as the stop flag: once it is
 * set, add queues nothing and finish writes nothing.
 */
#include "batchinsert.h"

#include <QSqlError>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Bound values per statement: below SQLite's oldest limit of 999 host parameters.
constexpr qsizetype MaxParameters = 900;

} // namespace

// Rows per batch: 12 columns give 900 / 12 = 75 rows, and 5 columns give 180. An empty column list
// counts as one column, so there is no division by zero.
BatchInsert::BatchInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns)
    : m_db(db), m_table(table), m_columns(columns),
      m_batchRows(std::max<qsizetype>(1, MaxParameters / std::max<qsizetype>(1, columns.size()))),
      m_fullBatch(db)
{}

void BatchInsert::add(const QVariantList &row)
{
    if (!m_error.isEmpty())
        return;
    if (row.size() != m_columns.size()) {
        m_error = u"a row for "_s + m_table + u" has "_s + QString::number(row.size()) +
                  u" values for "_s + QString::number(m_columns.size()) + u" columns"_s;
        return;
    }
    m_pending.append(row);
    // add writes as soon as the count reaches m_batchRows, so the queue never grows past a full
    // batch.
    if (m_pending.size() == m_batchRows)
        write();
}

bool BatchInsert::finish()
{
    if (m_error.isEmpty() && !m_pending.isEmpty())
        write();
    return m_error.isEmpty();
}

QString BatchInsert::statement(qsizetype rows) const
{
    QStringList placeholders(m_columns.size(), u"?"_s);
    const QString oneRow = u'(' + placeholders.join(u',') + u')';
    return u"INSERT INTO "_s + m_table + u" ("_s + m_columns.join(u',') + u") VALUES "_s +
           QStringList(rows, oneRow).join(u',');
}

void BatchInsert::write()
{
    // Only a batch of exactly m_batchRows rows uses the cached query; the shorter remainder left
    // for finish is prepared afresh.
    const bool full = m_pending.size() == m_batchRows;
    QSqlQuery partial(m_db);
    QSqlQuery &query = full ? m_fullBatch : partial;
    const bool prepared = full && m_fullBatchPrepared;
    if (!prepared && !query.prepare(statement(m_pending.size()))) {
        m_error =
            u"cannot prepare the insert into "_s + m_table + u": "_s + query.lastError().text();
        return;
    }
    if (full)
        m_fullBatchPrepared = true;

    // Positional placeholders are numbered across the whole statement: the value for row r, column
    // c binds at index r * columns + c.
    int index = 0;
    for (const QVariantList &row : std::as_const(m_pending)) {
        for (const QVariant &value : row)
            query.bindValue(index++, value);
    }
    if (!query.exec())
        m_error = u"cannot insert into "_s + m_table + u": "_s + query.lastError().text();
    // The queue is emptied whether or not exec succeeded.
    m_pending.clear();
}

bool insertRows(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                const QList<QVariantList> &rows, QString *error)
{
    BatchInsert insert(db, table, columns);
    for (const QVariantList &row : rows)
        insert.add(row);
    if (insert.finish())
        return true;
    *error = insert.error();
    return false;
}
