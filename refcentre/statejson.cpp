/*
 * Turns a StoreContents snapshot into JSON. Readers become an array of string arrays, and each
 * library key maps to an object holding its open and returned loans, each record kept as its own
 * field list.
 */
#include "statejson.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

QJsonArray recordsJson(const QList<QStringList> &records)
{
    QJsonArray array;
    for (const QStringList &record : records)
        array.append(QJsonArray::fromStringList(record));
    return array;
}

} // namespace

QJsonObject stateJson(const StoreContents &contents)
{
    QJsonObject libraries;
    for (auto it = contents.libraries.begin(); it != contents.libraries.end(); ++it) {
        libraries.insert(it.key(),
                         QJsonObject{{u"openLoans"_s, recordsJson(it->openLoans)},
                                     {u"returnedLoans"_s, recordsJson(it->returnedLoans)}});
    }
    return {{u"readers"_s, recordsJson(contents.readers)}, {u"libraries"_s, libraries}};
}
