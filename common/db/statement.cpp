/*
 * Builds the shown form by walking the SQL once, flipping a literal flag at each apostrophe and
 * quoting the values into unquoted "?" in order; any "?" past the last value stays as it is.
 */
#include "statement.h"

#include "common/text/sqlhelpers.h"

QString Statement::text() const
{
    if (values.isEmpty())
        return sql;
    QString shown;
    shown.reserve(sql.size() + 24 * values.size());
    qsizetype next = 0;
    bool inLiteral = false;
    for (const QChar c : sql) {
        if (c == u'\'')
            inLiteral = !inLiteral;
        if (c == u'?' && !inLiteral && next < values.size())
            shown += LIB_SQLQuote(values[next++]);
        else
            shown += c;
    }
    return shown;
}
