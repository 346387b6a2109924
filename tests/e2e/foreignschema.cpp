/*
 * Makes a copy of a library in a differently typed schema for end-to-end tests. For each table in
 * requiredSchema(), tableDefinition writes a CREATE TABLE whose column types come from
 * foreignType. copyRows then selects those columns from the source and inserts each row with a
 * prepared statement. copyIntoForeignSchema opens both databases on connections with unique names
 * and stops at the first table that fails. It returns that error text, or an empty string when
 * every table was copied.
 */
#include "foreignschema.h"

#include "common/report/requiredschema.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

// The columns that are not text in the foreign schema.
QString foreignType(const QString &column, KeyColumns keys)
{
    // Card and item number columns become numeric(20) only for KeyColumns::Numeric; with Text they
    // fall through to the map, which lacks them, and stay text.
    static const QStringList keyColumns = {u"cert_id"_s, u"cert_id_f"_s, u"prop_no"_s,
                                           u"prop_no_f"_s};
    if (keys == KeyColumns::Numeric && keyColumns.contains(column))
        return u"numeric(20)"_s;
    static const QHash<QString, QString> types = {
        {u"lend_date"_s, u"timestamp(0)"_s},
        {u"ret_date"_s, u"timestamp(0)"_s},
        {u"redr_reg_day"_s, u"timestamp(0)"_s},
        {u"norm_ret_date"_s, u"date"_s},
        {u"birthday"_s, u"date"_s},
        {u"redr_del_day"_s, u"date"_s},
        {u"bgn_date"_s, u"date"_s},
        {u"end_date"_s, u"date"_s},
        {u"cata_date"_s, u"date"_s},
        {u"deposit"_s, u"numeric(10,2)"_s},
        {u"excd_days"_s, u"integer"_s},
        {u"data_serial"_s, u"integer"_s},
    };
    // Every column absent from the map is text.
    return types.value(column, u"text"_s);
}

QString tableDefinition(const RequiredTable &table, KeyColumns keys)
{
    QStringList columns;
    for (const QString &column : table.columns)
        columns.append(u"\""_s + column + u"\" "_s + foreignType(column, keys));
    // A table with no listed columns still gets one column, so it is created all the same.
    if (columns.isEmpty())
        columns.append(u"serial_no integer"_s);
    return u"CREATE TABLE "_s + table.name + u" ("_s + columns.join(u", "_s) + u')';
}

// Copies the rows of one table's columns; an empty text in a date or number column is NULL.
QString copyRows(QSqlDatabase &source, QSqlDatabase &target, const RequiredTable &table,
                 KeyColumns keys)
{
    // Such a placeholder table gets no rows.
    if (table.columns.isEmpty())
        return {};
    QStringList quoted, marks;
    for (const QString &column : table.columns) {
        quoted.append(u"\""_s + column + u'"');
        marks.append(u"?"_s);
    }
    QSqlQuery read(source);
    if (!read.exec(u"SELECT "_s + quoted.join(u',') + u" FROM "_s + table.name))
        return read.lastError().text();
    QSqlQuery write(target);
    write.prepare(u"INSERT INTO "_s + table.name + u" ("_s + quoted.join(u',') + u") VALUES ("_s +
                  marks.join(u',') + u')');
    while (read.next()) {
        for (int c = 0; c < table.columns.size(); ++c) {
            const QVariant value = read.value(c);
            // Any date or number column holding empty or space-only text is bound as a null
            // QString, because such text converts to no date or number. For example, "  " in
            // lend_date is stored as NULL.
            const bool blank = foreignType(table.columns[c], keys) != u"text"_s &&
                               value.toString().trimmed().isEmpty();
            write.bindValue(c, blank ? QVariant(QMetaType::fromType<QString>()) : value);
        }
        if (!write.exec())
            return table.name + u": "_s + write.lastError().text();
    }
    return {};
}

} // namespace

QString copyIntoForeignSchema(const TestDatabase &from, const TestDatabase &to, KeyColumns keys)
{
    // Fresh names keep repeated calls from clashing with connections still registered.
    const QString sourceName = u"from-"_s + QUuid::createUuid().toString(QUuid::Id128);
    const QString targetName = u"to-"_s + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        QSqlDatabase source = from.connect(sourceName);
        QSqlDatabase target = to.connect(targetName);
        if (!source.open() || !target.open())
            return u"cannot open the databases"_s;
        QSqlQuery define(target);
        for (const RequiredTable &table : requiredSchema()) {
            if (!define.exec(tableDefinition(table, keys))) {
                error = define.lastError().text();
                break;
            }
            // Each table overwrites error; an empty result lets the loop go on to the next table.
            error = copyRows(source, target, table, keys);
            if (!error.isEmpty())
                break;
        }
    }
    QSqlDatabase::removeDatabase(sourceName);
    QSqlDatabase::removeDatabase(targetName);
    return error;
}
