#include "syncfixture.h"

#include "common/startup.h"
#include "marc/marcdatabase.h"
#include "sync/cataloguetexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

SyncFixture::SyncFixture(TestDatabase::Backend backend) : database(backend) {}

SyncFixture::~SyncFixture()
{
    lib.reset();
}

QString SyncFixture::setUp(const DemoOptions &demo)
{
    if (!database.isValid())
        return database.error();
    if (!centre.start())
        return u"refcentre did not start"_s;
    DemoOptions options = demo;
    options.centreAddress = centre.url();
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
    QSqlDatabase::removeDatabase(connectionName);
    if (!error.isEmpty())
        return error;

    lib = std::make_unique<LibContext>(presenter, clock);
    lib->configFile = database.writeConfig();
    if (!LIB_StartUp(*lib, [this](LibContext &l) { return loadMarcIndexParameters(l, marc); }))
        return u"start-up failed: "_s + lib->gErr.ErrDesc;
    params = loadCentreParams(*lib);
    return {};
}

QString SyncFixture::execute(const QString &sql) const
{
    return database.execute(sql);
}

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
    settings.pause = std::chrono::milliseconds(0);
    TransferChannel channel;
    channel.setTimeout(std::chrono::milliseconds(5000));
    CatalogueTexts texts(*lib, marc);
    SyncRun syncRun(*lib, params, channel, texts, progress, pacing);
    return syncRun.run(settings);
}

QList<QStringList> SyncFixture::centreRecords(const QString &library, const QString &kind) const
{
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
    for (const QJsonValue &reader : state.value(u"readers"_s).toArray())
        cards.insert(reader.toArray().first().toString());
    return cards;
}
