/*
 * Produces the database lines of cardsetup --show from the library session: the storage form of
 * catalogue records with the declared marc03 column, the tables grouped by owner, the server date
 * with its source, and a rolled-back write to lt_up_error. The two checks return a
 * DatabaseCheckLine whose passed flag turns false on failure. The two report functions only read
 * from the session.
 */
#include "databasecheck.h"

#include "common/report/requiredschema.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString sizeText(const ColumnFacts &column)
{
    // A negative size means none was read, and the text then carries no size; a size of 4000
    // counted in bytes adds a blank, 4000 and the byte unit.
    if (column.size < 0)
        return {};
    return u' ' + QString::number(column.size) + (column.sizeInBytes ? u" 字节"_s : u" 字符"_s);
}

} // namespace

QString storageFormLine(const LibContext &lib)
{
    const QString form = lib.session.unicodeMarc() ? u"宽（Unicode）"_s : u"窄"_s;
    const std::optional<ColumnFacts> &marc03 = lib.session.marcColumn();
    if (!marc03)
        return u"编目记录存储形式："_s + form + u"（未能读出 marc_data.marc03 的声明）"_s;
    return u"编目记录存储形式："_s + form + u"：marc_data.marc03 为 "_s + marc03->type +
           sizeText(*marc03) + u"，属 "_s + locationText(marc03->table);
}

QStringList tableOwnerLines(const LibContext &lib)
{
    QStringList owners;
    QList<QStringList> tables;
    QStringList names;
    for (const RequiredTable &table : requiredSchema())
        names.append(table.name);
    names.append(u"lt_up_error"_s);
    for (const QString &name : names) {
        const std::optional<TableLocation> location = lib.session.locateTable(name);
        // Tables the session cannot locate appear in no owner line.
        if (!location)
            continue;
        const QString owner = locationText(*location);
        // Owners keep the order in which they are first met, and tables[at] gathers names at the
        // same position. For example, t1 and t2 under A followed by t3 under B give one line for A
        // naming t1 and t2, then one for B naming t3.
        qsizetype at = owners.indexOf(owner);
        if (at < 0) {
            owners.append(owner);
            tables.append(QStringList());
            at = owners.size() - 1;
        }
        tables[at].append(name);
    }
    QStringList lines{u"表的所有者："_s};
    for (qsizetype i = 0; i < owners.size(); ++i)
        lines.append(u"  "_s + owners[i] + u"："_s + tables[i].join(u"、"_s));
    return lines;
}

DatabaseCheckLine serverDateCheck(LibContext &lib)
{
    QString error;
    QString switchNote;
    const QString date = lib.session.serverDate(&error, &switchNote);
    if (date.isEmpty())
        return {u"服务器时间：读取失败："_s + error, false};
    return {u"服务器时间："_s + date + u"（读自 "_s + lib.session.serverDateWay() + u"）"_s, true};
}

DatabaseCheckLine errorTableWriteCheck(LibContext &lib)
{
    const QString insert = u"insert into lt_up_error (error_id, error_string, error_date) "_s
                           u"values ('CK', 'cardsetup --show', '')"_s;
    // The row is inserted inside a transaction that is always rolled back, so the test leaves no
    // row behind whatever the insert returned.
    lib.session.begin();
    const bool inserted = lib.session.execute(insert, 0);
    lib.session.rollback();
    if (!inserted)
        return {u"上载日志表写入：失败："_s + lib.session.lastFailure().text, false};
    return {u"上载日志表写入：可以（插入一行后已回滚）"_s, true};
}
