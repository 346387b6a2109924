/*
 * Table-driven test of splitSqlScript, where each row pairs a script with the statements it must
 * yield. The rows fix the splitter's rules. Semicolons end statements only outside single quotes,
 * double-quoted names and dollar quotes. -- comments are dropped, and a part holding only comments
 * disappears. Blanks around statements are trimmed. A $n parameter opens no dollar quote, and an
 * unterminated quote takes the rest of the script.
 */
#include "db/sqlscript.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestSqlScript : public QObject
{
    Q_OBJECT

private slots:
    void splits_data();
    void splits();
};

void TestSqlScript::splits_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");

    QTest::newRow("two statements, blanks trimmed")
        << u"CREATE TABLE a (x INT);\n  CREATE TABLE b (y INT) ;\n"_s
        << QStringList{u"CREATE TABLE a (x INT)"_s, u"CREATE TABLE b (y INT)"_s};
    QTest::newRow("last statement without semicolon")
        << u"SELECT 1;SELECT 2"_s << QStringList{u"SELECT 1"_s, u"SELECT 2"_s};
    QTest::newRow("comments dropped, comment-only parts left out")
        << u"-- heading; with a semicolon\nSELECT 1; -- trailing\n-- only a comment;\n"_s
        << QStringList{u"SELECT 1"_s};
    QTest::newRow("semicolon inside quoted text")
        << u"INSERT INTO t VALUES ('a;b', 'it''s; fine');SELECT 2"_s
        << QStringList{u"INSERT INTO t VALUES ('a;b', 'it''s; fine')"_s, u"SELECT 2"_s};
    QTest::newRow("double dash inside quoted text")
        << u"SELECT '--not a comment';"_s << QStringList{u"SELECT '--not a comment'"_s};
    QTest::newRow("semicolon inside a quoted name")
        << u"CREATE TABLE \"odd;name\" (x INT);"_s
        << QStringList{u"CREATE TABLE \"odd;name\" (x INT)"_s};
    // Text inside $$ is kept verbatim, its semicolon and -- comment included.
    QTest::newRow("dollar-quoted body kept whole")
        << u"CREATE FUNCTION f() RETURNS int AS $$\nBEGIN\n  RETURN 1; -- one\nEND\n$$;\nSELECT f();"_s
        << QStringList{
               u"CREATE FUNCTION f() RETURNS int AS $$\nBEGIN\n  RETURN 1; -- one\nEND\n$$"_s,
               u"SELECT f()"_s};
    // A tagged quote closes only at the same tag, so the inner $$ and ; are plain text.
    QTest::newRow("tagged dollar quote holding $$")
        << u"SELECT $body$ a $$; b $body$;SELECT 3"_s
        << QStringList{u"SELECT $body$ a $$; b $body$"_s, u"SELECT 3"_s};
    QTest::newRow("positional parameter is no dollar quote")
        << u"SELECT $1; SELECT 2"_s << QStringList{u"SELECT $1"_s, u"SELECT 2"_s};
    QTest::newRow("unterminated quote runs to the end")
        << u"SELECT 'open; SELECT 2"_s << QStringList{u"SELECT 'open; SELECT 2"_s};
    // An empty script gives an empty list, not one empty statement.
    QTest::newRow("empty script") << QString() << QStringList();
}

void TestSqlScript::splits()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(splitSqlScript(script), statements);
}

QTEST_APPLESS_MAIN(TestSqlScript)
#include "tst_sqlscript.moc"
