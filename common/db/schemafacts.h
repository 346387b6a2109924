#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Where a table named without an owner lies for a session, and what one of its columns holds.

// How the name reached the table: the session's own schema, a synonym of its own or a public
// synonym (Oracle's order of resolution).
enum class NameRoute
{
    Own,
    PrivateSynonym,
    PublicSynonym
};

struct TableLocation
{
    QString owner; // Oracle's owner, PostgreSQL's schema, SQLite's "main"
    QString name;  // as the database spells it
    NameRoute route = NameRoute::Own;
};

struct ColumnFacts
{
    TableLocation table;
    QString type;            // as the database names it (NVARCHAR2, character varying, ...)
    int size = -1;           // declared size; -1 when the type has none
    bool sizeInBytes = true; // Oracle's DATA_LENGTH; false where the database counts characters
};

// MARC records are stored in their wide form when marc_data.marc03 is declared above 2000
// (Oracle: bytes, so NVARCHAR2(2000) counts 4000).
bool wideMarcColumn(const std::optional<ColumnFacts> &marc03);

// "LIBADMIN（公共同义词）": the owner and, unless the table is the session's own, the route.
QString locationText(const TableLocation &location);

// One row of Oracle's dictionary for a name in a schema: the table or view itself, or a synonym
// with the owner and name it stands for.
struct DictionaryRow
{
    NameRoute route = NameRoute::Own; // Own: a table or view of that schema
    QString owner;
    QString name;
};

// The dictionary rows of name in schema; with publicToo also the public synonyms of that name.
using DictionaryLookup =
    std::function<QList<DictionaryRow>(const QString &schema, const QString &name, bool publicToo)>;

// The table a name used in schema leads to, as Oracle resolves it: the schema's own table or
// view first, then its private synonym, then a public synonym; a synonym that stands for
// another synonym is followed (at most a few steps, never round in a circle). The route is that
// of the first step. nullopt when nothing visible has that name.
std::optional<TableLocation> resolveOracleName(const QString &schema, const QString &name,
                                               const DictionaryLookup &lookup);

// The select of the dictionary rows of name in schema, first column 'T' (table or view of
// that schema), 'S' (its synonym) or 'P' (public synonym), then owner and name.
QString oracleDictionarySelect(const QString &schema, const QString &name, bool publicToo);
