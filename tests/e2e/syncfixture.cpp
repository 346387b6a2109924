/*
 * Implements the end-to-end sync fixture. setUp starts the refcentre process and creates a schema
 * with demo data that points at it. restartOn then starts a LibContext from the database's
 * configuration. run wraps the shared lib, marc, params, progress and pacing members in a SyncRun,
 * so setUp or restartOn must have succeeded first. The centre readers read the refcentre's control
 * endpoints, and centreMismatch compares their answers with rows selected from the library
 * database, as sets of keys.
 */
#include "syncfixture.h"

#include "common/report/startup.h"
#include "marc/marcdatabase.h"
#include "sync/cataloguetexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

const QString SyncFixture::DefaultSelection =
    u"a.redr_type_code = '05' and a.redr_flag = '1' and a.code02 not like '%-10001'"_s;

namespace {

// Turns rows into a set of keys, so duplicate rows collapse into one.
template <typename Key>
QSet<QString> keys(const QList<QStringList> &rows, Key key)
{
    QSet<QString> result;
    for (const QStringList &row : rows)
        result.insert(key(row));
    return result;
}

// The key is "column0|column1", here an item number and a card.
QString loanKey(const QStringList &r)
{
    return r.value(0) + u'|' + r.value(1);
}

// Only the first 12 characters of the trimmed date text count, so date texts that agree that far
// match.
QString historyKey(const QStringList &r, int dateField)
{
    return r.value(0) + u'|' + r.value(1) + u'|' + r.value(dateField).trimmed().left(12);
}

// missing lists keys the library has but the centre lacks, and extra lists the reverse. Both are
// sorted for a stable message, and the trailing newline lets several results be concatenated.
QString difference(const QString &what, const QSet<QString> &centre, const QSet<QString> &local)
{
    if (centre == local)
        return {};
    QStringList missing = (local - centre).values();
    QStringList extra = (centre - local).values();
    missing.sort();
    extra.sort();
    return what + u": missing at the centre "_s + missing.join(u", "_s) + u"; extra "_s +
           extra.join(u", "_s) + u"\n"_s;
}

} // namespace

SyncFixture::SyncFixture(TestDatabase::Backend backend) : database(backend) {}

// lib was built from presenter and clock; resetting it here ends it before any member is
// destroyed.
SyncFixture::~SyncFixture()
{
    lib.reset();
}

QString SyncFixture::setUp(const DemoOptions &demo)
{
    if (!database.isValid())
        return database.error();
    // The centre is started first because its URL goes into the demo data as
    // options.centreAddress.
    if (!centre.start())
        return u"refcentre did not start"_s;
    DemoOptions options = demo;
    options.centreAddress = centre.url();
    // Kept so centreMismatch can look up this library's records at the centre.
    localId = options.localId;

    const QString connectionName = u"fixture-"_s + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        QSqlDatabase db = database.connect(connectionName);
        if (!db.open())
            error = db.lastError().text();
        else if (createLibrarySchema(db, options.storage, &error))
            fillDemoData(db, options, nullptr, &error);
    }
    // The connection is removed only after the handle in the block above is gone.
    QSqlDatabase::removeDatabase(connectionName);
    if (!error.isEmpty())
        return error;

    return restartOn(database);
}

QString SyncFixture::restartOn(const TestDatabase &other)
{
    // Each call replaces the previous LibContext, configured from the other database's config
    // file.
    lib = std::make_unique<LibContext>(presenter, clock);
    lib->configFile = other.writeConfig();
    // Start-up loads the MARC index parameters into the fixture's marc through the callback.
    if (!LIB_StartUp(*lib, [this](LibContext &l) { return loadMarcIndexParameters(l, marc); }))
        return u"start-up failed: "_s + lib->gErr.ErrDesc;
    // Centre parameters are read only from a started library.
    params = loadCentreParams(*lib);
    return {};
}

QString SyncFixture::execute(const QString &sql) const
{
    return database.execute(sql);
}

// Opens a fresh connection for each call. A failed open or query gives no rows.
QList<QStringList> SyncFixture::rows(const QString &sql) const
{
    const QString connectionName = u"rows-"_s + QUuid::createUuid().toString(QUuid::Id128);
    QList<QStringList> result;
    {
        QSqlDatabase db = database.connect(connectionName);
        db.open();
        QSqlQuery query(db);
        query.exec(sql);
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i).toString());
            result.append(row);
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    return result;
}

RunOutcome SyncFixture::run(RunSettings settings)
{
    // Pauses are forced to zero, and the channel waits at most deadline, 5000 ms unless a test
    // changes it.
    settings.pause = std::chrono::milliseconds(0);
    TransferChannel channel;
    channel.setDeadline(deadline);
    CatalogueTexts texts(*lib, marc);
    SyncRun syncRun(*lib, params, channel, texts, progress, pacing);
    return syncRun.run(settings);
}

QList<QStringList> SyncFixture::centreRecords(const QString &library, const QString &kind) const
{
    // The state is read from libraries.<library>.<kind>, an array of arrays of strings. A missing
    // library or kind gives an empty list.
    const QJsonObject state = centre.control("GET", "/control/state");
    QList<QStringList> records;
    const QJsonArray list =
        state.value(u"libraries"_s).toObject().value(library).toObject().value(kind).toArray();
    for (const QJsonValue &record : list) {
        QStringList fields;
        for (const QJsonValue &field : record.toArray())
            fields.append(field.toString());
        records.append(fields);
    }
    return records;
}

QSet<QString> SyncFixture::centreReaders() const
{
    const QJsonObject state = centre.control("GET", "/control/state");
    QSet<QString> cards;
    // The first field of each reader entry is its card.
    for (const QJsonValue &reader : state.value(u"readers"_s).toArray())
        cards.insert(reader.toArray().first().toString());
    return cards;
}

QString SyncFixture::centreMismatch() const
{
    // The same reader subquery restricts loans and history to the readers a default run selects.
    const QString selected = u"(select cert_id from reader a where "_s + DefaultSelection + u")"_s;
    const QSet<QString> readers =
        keys(rows(u"select cert_id from reader a where "_s + DefaultSelection),
             [](const QStringList &r) { return r.value(0); });
    const QSet<QString> loans = keys(
        rows(u"select prop_no, cert_id from lend_lst where cert_id in "_s + selected), loanKey);
    const QSet<QString> history = keys(
        rows(u"select prop_no_f, cert_id_f, lend_date from lend_hist where ret_date is not null "
             u"and cert_id_f in "_s +
             selected),
        [](const QStringList &r) { return historyKey(r, 2); });
    const QSet<QString> known = centreReaders();
    // The centre may know cards of other libraries, so only the local readers it lacks count.
    // Centre history records carry the lend date in field 11, and the local history rows carry it
    // in column 2.
    return difference(u"readers"_s, known & readers, readers) +
           difference(u"open loans"_s, keys(centreRecords(localId, u"openLoans"_s), loanKey),
                      loans) +
           difference(u"returned loans"_s,
                      keys(centreRecords(localId, u"returnedLoans"_s),
                           [](const QStringList &r) { return historyKey(r, 11); }),
                      history);
}

// Each entry holds the script name followed by its fields.
QList<QStringList> SyncFixture::takeRequests() const
{
    QList<QStringList> requests;
    const QJsonArray list =
        centre.control("GET", "/control/requests").value(u"requests"_s).toArray();
    for (const QJsonValue &request : list) {
        QStringList entry{request[u"script"_s].toString()};
        for (const QJsonValue &field : request[u"fields"_s].toArray())
            entry.append(field.toString());
        requests.append(entry);
    }
    // Clearing the list means the next call sees only requests sent after this one.
    centre.control("DELETE", "/control/requests");
    return requests;
}

QString SyncFixture::createRetryTable() const
{
    return execute(u"CREATE TABLE lt_up_error (error_id CHAR(2), error_string VARCHAR(2000), "
                   u"error_date VARCHAR(18))"_s);
}
