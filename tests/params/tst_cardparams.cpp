/*
 * Unit-tests the card parameter helpers without a database, each through a Qt data table. The
 * helpers cover address tidying, reader-type conversion and display, the lend flag, and detection
 * of shifted parameter rows. Two tests fill the system-parameter table of an in-memory
 * `LibContext` with code/value rows and read it back through `GetSysPara` and `loadCentreParams`.
 * Those functions go by the position of a row, not by its code.
 */
#include "centre/centreparams.h"
#include "common/report/referencedata.h"
#include "fixedclock.h"
#include "params/cardparams.h"
#include "recordingpresenter.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestCardParams : public QObject
{
    Q_OBJECT

private slots:
    void centreAddresses_data();
    void centreAddresses();
    void readerTypes_data();
    void readerTypes();
    void lendFlag_data();
    void lendFlag();
    void alignment_data();
    void alignment();
    void loadsInOrderFromTheTable();
};

void TestCardParams::centreAddresses_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("address");
    QTest::newRow("plain") << u"http://centre:8080/card"_s << u"http://centre:8080/card"_s;
    // Only one trailing slash is removed, so "//" keeps one. A lone "/" leaves "".
    QTest::newRow("one slash removed") << u"http://centre/"_s << u"http://centre"_s;
    QTest::newRow("two slashes keep one") << u"http://centre//"_s << u"http://centre/"_s;
    QTest::newRow("blanks around") << u"  http://centre  "_s << u"http://centre"_s;
    QTest::newRow("blank before the slash") << u"http://centre /"_s << u"http://centre"_s;
    QTest::newRow("only a slash") << u"/"_s << u""_s;
    QTest::newRow("empty") << u""_s << u""_s;
}

void TestCardParams::centreAddresses()
{
    QFETCH(QString, stored);
    QFETCH(QString, address);
    // GetSysPara has already trimmed the stored value.
    QCOMPARE(centreAddress(stored.trimmed()), address);
}

void TestCardParams::readerTypes_data()
{
    QTest::addColumn<QVariant>("parameter");
    // -999 marks rows where conversion must give nothing; `code` is checked only for the other
    // rows.
    QTest::addColumn<int>("type"); // -999: not convertible
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("5") << QVariant(u"5"_s) << 5 << u"05"_s << u"05"_s;
    QTest::newRow("05") << QVariant(u"05"_s) << 5 << u"05"_s << u"05"_s;
    QTest::newRow("123") << QVariant(u"123"_s) << 123 << u"123"_s << u"123"_s;
    // A stored -1 is formatted with its sign and two digits, giving "-01".
    QTest::newRow("empty is -1") << QVariant(-1) << -1 << u"-01"_s << u"-01"_s;
    // An empty value still converts to -1, yet it is shown as "".
    QTest::newRow("missing row") << QVariant(u""_s) << -1 << u"-01"_s << u""_s;
    QTest::newRow("not a number") << QVariant(u"AB"_s) << -999 << u""_s << u"AB"_s;
    // 70000 exceeds the qint16 maximum of 32767, so conversion fails while the raw text is still
    // shown.
    QTest::newRow("beyond 16 bits") << QVariant(u"70000"_s) << -999 << u""_s << u"70000"_s;
}

void TestCardParams::readerTypes()
{
    QFETCH(QVariant, parameter);
    QFETCH(int, type);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    const std::optional<qint16> converted = cardReaderType(parameter);
    // `readerTypeCode` takes a converted number, so it can be checked only when conversion
    // succeeded.
    if (type == -999) {
        QVERIFY(!converted);
    } else {
        QVERIFY(converted);
        QCOMPARE(int(*converted), type);
        QCOMPARE(readerTypeCode(*converted), code);
    }
    QCOMPARE(readerTypeShown(parameter), shown);
}

void TestCardParams::lendFlag_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1 with blanks") << u" 1 "_s << u"True"_s;
    QTest::newRow("0") << u"0"_s << u"False"_s;
    QTest::newRow("Y") << u"Y"_s << u"False"_s;
    QTest::newRow("true") << u"true"_s << u"False"_s;
    QTest::newRow("empty") << u""_s << u"False"_s;
}

void TestCardParams::lendFlag()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib(presenter, clock);
    SelectResult grid({{u"code"_s, FieldText}, {u"value"_s, FieldText}});
    // Only the 29th row carries the value under test. This test asserts that `GetSysPara(lib, 30)`
    // returns it and that `loadCentreParams` takes its lend flag from that same row.
    for (int position = 1; position <= 29; ++position)
        grid.appendRow({QString::number(position), position == 29 ? stored : QString()});
    lib.reference->gSysParaTable = grid;
    QCOMPARE(lendWhenDownShown(GetSysPara(lib, 30)), shown);
    // Only "1" after trimming counts as true; "Y" and "true" both give False.
    QCOMPARE(loadCentreParams(lib).gLendWhenDown, shown == u"True"_s);
}

void TestCardParams::alignment_data()
{
    QTest::addColumn<QVariant>("parameter25");
    QTest::addColumn<bool>("shifted");
    QTest::newRow("address moved up") << QVariant(u"http://centre"_s) << true;
    QTest::newRow("any letter case") << QVariant(u"HtTp://centre"_s) << true;
    QTest::newRow("https is another scheme") << QVariant(u"https://centre"_s) << false;
    QTest::newRow("empty repair row") << QVariant(u""_s) << false;
    QTest::newRow("no value") << QVariant() << false;
}

void TestCardParams::alignment()
{
    QFETCH(QVariant, parameter25);
    QFETCH(bool, shifted);
    QCOMPARE(parametersShifted(parameter25), shifted);
}

void TestCardParams::loadsInOrderFromTheTable()
{
    RecordingPresenter presenter;
    FixedClock clock;
    LibContext lib(presenter, clock);
    SelectResult grid({{u"code"_s, FieldText}, {u"value"_s, FieldText}});
    // The tail fills rows 24 to 29 in the order repair row, address, card id, local id, reader
    // type, lend flag. The blanks around the values test trimming.
    const QStringList tail = {u"无线外采"_s, u" http://c:80/ "_s, u" CARD01 "_s, u"10001"_s, u"5"_s,
                              u"1"_s};
    for (int position = 1; position <= 23; ++position)
        grid.appendRow({QString::number(position), u"x"_s});
    for (const QString &value : tail)
        grid.appendRow({u"p"_s, value});
    lib.reference->gSysParaTable = grid;

    const CentreParams params = loadCentreParams(lib);
    QCOMPARE(params.gCentreAddr, u"http://c:80"_s);
    QCOMPARE(params.gCardId, u"CARD01"_s);
    QCOMPARE(params.gLocalId, u"10001"_s);
    QCOMPARE(params.gCardReaderType, qint16(5));
    QVERIFY(params.readerTypeValid);
    QVERIFY(params.gLendWhenDown);

    // A table missing the row before the address: every value moves up one place.
    grid = SelectResult({{u"code"_s, FieldText}, {u"value"_s, FieldText}});
    for (int position = 1; position <= 23; ++position)
        grid.appendRow({QString::number(position), u"x"_s});
    for (const QString &value : tail.mid(1))
        grid.appendRow({u"p"_s, value});
    lib.reference->gSysParaTable = grid;
    // The program kind is set before the shifted table is read.
    lib.gProgram = LibProgram::CardSetup;
    QVERIFY(parametersShifted(GetSysPara(lib, 25)));
    // `loadCentreParams` still reads by position, so the address field receives the card id from
    // the shifted table.
    QCOMPARE(loadCentreParams(lib).gCentreAddr, u"CARD01"_s);
}

QTEST_GUILESS_MAIN(TestCardParams)
#include "tst_cardparams.moc"
