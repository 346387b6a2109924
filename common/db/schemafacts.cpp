/*
 * Resolves an unqualified Oracle name to the table it reaches and formats that location, taking
 * the dictionary as an injected lookup so the synonym walk needs no database of its own.
 * resolveOracleName keeps the best row for each name through firstByRoute and follows synonym
 * targets until it reaches a table or view, hits the step limit or loops. oracleDictionarySelect
 * builds the query that supplies those rows.
 */
#include "schemafacts.h"

#include "common/text/sqlhelpers.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

// A synonym chain longer than this is broken (Oracle itself stops at a loop).
constexpr int MaxSynonymSteps = 8;

std::optional<DictionaryRow> firstByRoute(const QList<DictionaryRow> &rows)
{
    std::optional<DictionaryRow> best;
    for (const DictionaryRow &row : rows) {
        // Declaration order Own < PrivateSynonym < PublicSynonym makes the smallest route the one
        // Oracle resolves first; on a tie the earliest row wins.
        if (!best || row.route < best->route)
            best = row;
    }
    return best;
}

} // namespace

bool wideMarcColumn(const std::optional<ColumnFacts> &marc03)
{
    return marc03 && marc03->size > 2000;
}

QString locationText(const TableLocation &location)
{
    switch (location.route) {
    case NameRoute::Own:
        break;
    case NameRoute::PrivateSynonym:
        return location.owner + u"（私有同义词）"_s;
    case NameRoute::PublicSynonym:
        return location.owner + u"（公共同义词）"_s;
    }
    return location.owner;
}

std::optional<TableLocation> resolveOracleName(const QString &schema, const QString &name,
                                               const DictionaryLookup &lookup)
{
    std::optional<DictionaryRow> step = firstByRoute(lookup(schema, name, true));
    if (!step)
        return std::nullopt;
    const NameRoute route = step->route;
    QSet<QString> seen{schema + u'.' + name};
    // Public synonyms are searched only for the first name; later steps look up an owner-qualified
    // target.
    for (int i = 0; i < MaxSynonymSteps && step->route != NameRoute::Own; ++i) {
        const QString target = step->owner + u'.' + step->name;
        if (seen.contains(target))
            return std::nullopt;
        seen.insert(target);
        step = firstByRoute(lookup(step->owner, step->name, false));
        if (!step)
            return std::nullopt;
    }
    // Running out of steps while still on a synonym gives nullopt, as a loop does.
    if (step->route != NameRoute::Own)
        return std::nullopt;
    return TableLocation{step->owner, step->name, route};
}

QString oracleDictionarySelect(const QString &schema, const QString &name, bool publicToo)
{
    const QString owner = LIB_SQLQuote(schema);
    const QString object = LIB_SQLQuote(name);
    QString sql = u"select 'T', owner, object_name from all_objects where owner = "_s + owner +
                  u" and object_name = "_s + object +
                  u" and object_type in ('TABLE', 'VIEW') union all "_s
                  u"select 'S', table_owner, table_name from all_synonyms where owner = "_s +
                  owner + u" and synonym_name = "_s + object + u" and db_link is null"_s;
    if (publicToo)
        sql += u" union all select 'P', table_owner, table_name from all_synonyms "_s
               u"where owner = 'PUBLIC' and synonym_name = "_s +
               object + u" and db_link is null"_s;
    return sql;
}
