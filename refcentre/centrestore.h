#pragma once

#include "sqlitedb.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

// A loan as the centre tells loans apart: the member library, the item and the card.
struct LoanKey
{
    QString libraryId;
    QString itemNo;
    QString certId;
};

// Everything the centre holds, for reading back in tests.
struct StoreContents
{
    struct Library
    {
        QList<QStringList> openLoans;
        QList<QStringList> returnedLoans;
    };
    QList<QStringList> readers;
    QMap<QString, Library> libraries;
};

// Readers, open loans and returned loans in one SQLite database, each kept as the record of
// fields it was sent with. Readers are region-wide, keyed by card number; loans belong to the
// member library they name. Saving a record under a key that exists replaces that record and
// keeps its place in the listings. Lists come in the order the records were first saved.
// One mutex serialises every call, so the server's threads share one store.
class CentreStore
{
public:
    // Opens or creates the database file (":memory:" for one that ends with the process).
    bool open(const QString &file, QString &error);

    bool saveReader(const QString &certId, const QStringList &fields, QString &error);
    std::optional<QList<QStringList>> readers(const QString &certId, QString &error);

    bool saveOpenLoan(const LoanKey &key, const QStringList &fields, QString &error);
    // The number of open loans removed (0 or 1).
    std::optional<int> removeOpenLoan(const LoanKey &key, QString &error);
    // The open loans of one item at one member library (of any card).
    std::optional<QList<QStringList>> openLoansOfItem(const QString &libraryId,
                                                      const QString &itemNo, QString &error);
    // The open loans of one card, at every member library.
    std::optional<QList<QStringList>> openLoans(const QString &certId, QString &error);

    // Returned loans are told apart by their loan date too: an item can be lent to the same
    // reader more than once.
    bool saveReturnedLoan(const LoanKey &key, const QString &lendDate, const QStringList &fields,
                          QString &error);
    std::optional<QList<QStringList>> returnedLoans(const QString &certId, QString &error);

    std::optional<StoreContents> contents(QString &error);

private:
    std::optional<int> execute(const QString &sql, const QStringList &params, QString &error);
    std::optional<QList<QStringList>> records(const QString &sql, const QStringList &params,
                                              QString &error);
    std::optional<QList<QStringList>> queryRecords(const QString &sql, const QStringList &params,
                                                   QString &error);

    std::mutex m_mutex;
    SqliteDb m_db;
};
