#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// Inserts many rows into one table through prepared multi-row INSERT statements with bound
// values, a batch at a time. An invalid QVariant is stored as NULL. After the first failure
// further rows are ignored; finish() reports it.
class BatchInsert
{
public:
    BatchInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns);

    // Queues one row, values in column order; a full batch is written at once.
    void add(const QVariantList &row);
    // Writes what is still queued; false when any write failed (see error()).
    bool finish();

    QString error() const { return m_error; }

private:
    QString statement(qsizetype rows) const;
    void write();

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    qsizetype m_batchRows;
    QSqlQuery m_fullBatch;
    bool m_fullBatchPrepared = false;
    QList<QVariantList> m_pending;
    QString m_error;
};

// Inserts all rows into the table with one BatchInsert; false and *error when it fails.
bool insertRows(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                const QList<QVariantList> &rows, QString *error);
