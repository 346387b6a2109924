/*
 * Keeps the centre's readers, open loans and returned loans in three SQLite tables. Each row holds
 * the sent fields joined into one record text, beside the key columns that look-ups filter on.
 * Writes go through execute, which reports the changed-row count, and reads go through records,
 * which splits each record back into fields; both take the mutex before touching the database.
 * open must succeed before any other call, because it creates the tables. contents locks once and
 * calls queryRecords directly for all three tables.
 */
#include "centrestore.h"

#include "centrerecord.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Every statement uses IF NOT EXISTS, so the script can run again on a file that already holds the
// tables. The primary keys are what the upserts below conflict on. The cert_id indexes serve the
// per-card listings, while look-ups by library and item use the leading columns of the open_loan
// key.
const QString kSchema = uR"(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS reader (
    cert_id TEXT NOT NULL PRIMARY KEY,
    record TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS open_loan (
    lib_id TEXT NOT NULL,
    prop_no TEXT NOT NULL,
    cert_id TEXT NOT NULL,
    record TEXT NOT NULL,
    PRIMARY KEY (lib_id, prop_no, cert_id));
CREATE INDEX IF NOT EXISTS open_loan_cert ON open_loan (cert_id);
CREATE TABLE IF NOT EXISTS returned_loan (
    lib_id TEXT NOT NULL,
    prop_no TEXT NOT NULL,
    cert_id TEXT NOT NULL,
    lend_date TEXT NOT NULL,
    record TEXT NOT NULL,
    PRIMARY KEY (lib_id, prop_no, cert_id, lend_date));
CREATE INDEX IF NOT EXISTS returned_loan_cert ON returned_loan (cert_id);
)"_s;

} // namespace

bool CentreStore::open(const QString &file, QString &error)
{
    std::lock_guard lock(m_mutex);
    // Both steps must succeed; if opening fails the script is skipped and lastError reports the
    // open failure.
    if (m_db.open(file) && m_db.executeScript(kSchema))
        return true;
    error = m_db.lastError();
    return false;
}

bool CentreStore::saveReader(const QString &certId, const QStringList &fields, QString &error)
{
    // An upsert updates the row in place and keeps its rowid, so a re-saved reader keeps its place
    // in rowid-ordered listings. Success is the presence of a changed-row count, whatever its
    // value.
    return execute(u"INSERT INTO reader (cert_id, record) VALUES (?1, ?2) "
                   "ON CONFLICT (cert_id) DO UPDATE SET record = excluded.record"_s,
                   {certId, joinFields(fields)}, error)
        .has_value();
}

std::optional<QList<QStringList>> CentreStore::readers(const QString &certId, QString &error)
{
    return records(u"SELECT record FROM reader WHERE cert_id = ?1"_s, {certId}, error);
}

bool CentreStore::saveOpenLoan(const LoanKey &key, const QStringList &fields, QString &error)
{
    return execute(u"INSERT INTO open_loan (lib_id, prop_no, cert_id, record) "
                   "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (lib_id, prop_no, cert_id) "
                   "DO UPDATE SET record = excluded.record"_s,
                   {key.libraryId, key.itemNo, key.certId, joinFields(fields)}, error)
        .has_value();
}

std::optional<int> CentreStore::removeOpenLoan(const LoanKey &key, QString &error)
{
    // The three columns are the whole primary key, so at most one row matches; the returned count
    // tells the caller whether a loan was there.
    return execute(u"DELETE FROM open_loan WHERE lib_id = ?1 AND prop_no = ?2 AND cert_id = ?3"_s,
                   {key.libraryId, key.itemNo, key.certId}, error);
}

std::optional<QList<QStringList>>
CentreStore::openLoansOfItem(const QString &libraryId, const QString &itemNo, QString &error)
{
    // ORDER BY rowid gives first-save order, since upserts keep the rowid of the first save.
    return records(u"SELECT record FROM open_loan WHERE lib_id = ?1 AND prop_no = ?2 "
                   "ORDER BY rowid"_s,
                   {libraryId, itemNo}, error);
}

std::optional<QList<QStringList>> CentreStore::openLoans(const QString &certId, QString &error)
{
    return records(u"SELECT record FROM open_loan WHERE cert_id = ?1 ORDER BY rowid"_s, {certId},
                   error);
}

bool CentreStore::saveReturnedLoan(const LoanKey &key, const QString &lendDate,
                                   const QStringList &fields, QString &error)
{
    // lend_date is part of the key, so a second loan of the same item to the same card adds a row
    // instead of overwriting the earlier return.
    return execute(u"INSERT INTO returned_loan (lib_id, prop_no, cert_id, lend_date, record) "
                   "VALUES (?1, ?2, ?3, ?4, ?5) "
                   "ON CONFLICT (lib_id, prop_no, cert_id, lend_date) "
                   "DO UPDATE SET record = excluded.record"_s,
                   {key.libraryId, key.itemNo, key.certId, lendDate, joinFields(fields)}, error)
        .has_value();
}

std::optional<QList<QStringList>> CentreStore::returnedLoans(const QString &certId, QString &error)
{
    return records(u"SELECT record FROM returned_loan WHERE cert_id = ?1 ORDER BY rowid"_s,
                   {certId}, error);
}

std::optional<StoreContents> CentreStore::contents(QString &error)
{
    // The lock is held across all three queries, so the snapshot is consistent. queryRecords is
    // called directly because records would try to take the same non-recursive mutex again and
    // block.
    std::lock_guard lock(m_mutex);
    StoreContents contents;
    const auto readers = queryRecords(u"SELECT record FROM reader ORDER BY rowid"_s, {}, error);
    const auto open =
        queryRecords(u"SELECT lib_id, record FROM open_loan ORDER BY lib_id, rowid"_s, {}, error);
    const auto returned = queryRecords(
        u"SELECT lib_id, record FROM returned_loan ORDER BY lib_id, rowid"_s, {}, error);
    // Any failed query discards the whole result; error then holds the message of the last query
    // that failed.
    if (!readers || !open || !returned)
        return std::nullopt;
    contents.readers = *readers;
    // Each row here is the library identifier followed by the record's own fields.
    for (const QStringList &row : *open)
        contents.libraries[row.first()].openLoans.append(row.mid(1));
    for (const QStringList &row : *returned)
        contents.libraries[row.first()].returnedLoans.append(row.mid(1));
    return contents;
}

std::optional<int> CentreStore::execute(const QString &sql, const QStringList &params,
                                        QString &error)
{
    std::lock_guard lock(m_mutex);
    // The result is the changed-row count; nullopt means the statement failed.
    const std::optional<int> changed = m_db.execute(sql, params);
    if (!changed)
        error = m_db.lastError();
    return changed;
}

std::optional<QList<QStringList>> CentreStore::records(const QString &sql,
                                                       const QStringList &params, QString &error)
{
    std::lock_guard lock(m_mutex);
    return queryRecords(sql, params, error);
}

// The rows of a query whose last column is a record, each row split into the columns before
// the record and the record's fields. The caller holds the mutex.
std::optional<QList<QStringList>>
CentreStore::queryRecords(const QString &sql, const QStringList &params, QString &error)
{
    const std::optional<QList<QStringList>> rows = m_db.select(sql, params);
    if (!rows) {
        error = m_db.lastError();
        return std::nullopt;
    }
    QList<QStringList> result;
    // row is a copy, so takeLast may change it. Example: the column L1 and a record that splits
    // into a and b become the row L1, a, b.
    for (QStringList row : *rows) {
        const QString record = row.takeLast();
        result.append(row + splitFields(record));
    }
    return result;
}
