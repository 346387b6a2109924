#include "sync/cataloguetexts.h"
#include "syncfixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The loan texts a run sends come from the catalogue once per record and run, within a bound;
// a record that could not be read is read again.
class TestCatalogueTexts : public QObject
{
    Q_OBJECT

private slots:
    void readsEachRecordOncePerRun();
    void failedReadsAreNotKept();
};

namespace {

QString firstRecordNumber(SyncFixture &f)
{
    return f
        .rows(u"select marc_rec_no from item where marc_rec_no is not null order by "
              u"marc_rec_no"_s)
        .value(0)
        .value(0);
}

} // namespace

void TestCatalogueTexts::readsEachRecordOncePerRun()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 0;
    QCOMPARE(f.setUp(options), u""_s);
    const QString no = firstRecordNumber(f);
    QVERIFY(!no.isEmpty());

    CatalogueTexts texts(*f.lib, f.marc);
    const LoanTexts first = texts.loanTexts(no);
    QVERIFY(!first.title.isEmpty());
    // Changed in the catalogue during the run: this run keeps what it read.
    QCOMPARE(f.execute(u"DELETE FROM marc_data"_s), u""_s);
    const LoanTexts again = texts.loanTexts(no);
    QCOMPARE(again.title, first.title);
    QCOMPARE(again.text1, first.text1);
    QCOMPARE(again.text3, first.text3);
    // The next run reads afresh.
    CatalogueTexts nextRun(*f.lib, f.marc);
    QVERIFY(nextRun.loanTexts(no).title.isEmpty());
}

void TestCatalogueTexts::failedReadsAreNotKept()
{
    SyncFixture f(TestDatabase::SQLite);
    DemoOptions options;
    options.readers = 0;
    QCOMPARE(f.setUp(options), u""_s);
    const QString no = firstRecordNumber(f);
    QCOMPARE(f.execute(u"ALTER TABLE marc RENAME TO marc_away"_s), u""_s);

    CatalogueTexts texts(*f.lib, f.marc);
    QVERIFY(texts.loanTexts(no).title.isEmpty());
    QVERIFY(f.lib->gErr.ErrCode != 0); // the failure stays reported
    QCOMPARE(f.execute(u"ALTER TABLE marc_away RENAME TO marc"_s), u""_s);
    QVERIFY(!texts.loanTexts(no).title.isEmpty());
}

QTEST_GUILESS_MAIN(TestCatalogueTexts)
#include "tst_cataloguetexts.moc"
