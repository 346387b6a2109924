// The SQL script splitter on arbitrary scripts: the statements come out trimmed and non-empty,
// never more than the cuts allow, and joined again they split into the same statements.

#include "db/sqlscript.h"
#include "fuzzcheck.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString script = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList statements = splitSqlScript(script);

    check(statements.size() <= script.count(u';') + 1);
    qsizetype characters = 0;
    for (const QString &statement : statements) {
        check(!statement.isEmpty() && statement == statement.trimmed());
        characters += statement.size();
    }
    check(characters <= script.size());

    check(splitSqlScript(statements.join(u";\n"_s)) == statements);
    return 0;
}
