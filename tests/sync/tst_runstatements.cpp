#include "marc/marcsql.h"
#include "sync/runstatements.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(Statement)

// The statements a run sends with their values bound: what gSQL, the logs and the error report
// show (and what runs on Oracle) is the library's statement text with the values written in,
// letter for letter, also for a value holding a quote or a question mark.
class TestRunStatements : public QObject
{
    Q_OBJECT

private slots:
    void shownAsTheLibrarysText_data();
    void shownAsTheLibrarysText();
};

void TestRunStatements::shownAsTheLibrarysText_data()
{
    QTest::addColumn<Statement>("statement");
    QTest::addColumn<QString>("text");
    const QString card = u"O'B?1"_s;
    QTest::newRow("current loans")
        << currentLoansSelect(card, u"10001"_s)
        << u" select a.prop_no,a.cert_id,'10001'       ,a.location_f,b.marc_rec_no,'','','',"
           u"b.year,        a.resp_wkr,a.lend_date,a.norm_ret_date,'',0,b.call_no  from "
           u"lend_lst a,item b  where a.prop_no = b.prop_no  and a.cert_id = 'O''B?1'"_s;
    QTest::newRow("loan history")
        << loanHistorySelect(card, u"10001"_s)
        << u" select a.prop_no_f,a.cert_id_f,'10001',        a.location_f,b.marc_rec_no,'',"
           u"        '','',b.year,        b.call_no,a.resp_wkr,a.lend_date,        a.ret_wkr,"
           u"a.ret_date,a.excd_days  from lend_hist a,item b  where a.prop_no_f = b.prop_no  "
           u"and a.cert_id_f = 'O''B?1' and a.ret_date is not null "_s;
    QTest::newRow("catalogue header")
        << marcHeaderSql(u"0000'7"_s)
        << u" SELECT marc_type, doc_type_code, lang_code, country_code, marc_use_flag, "
           u"cata_oper, cata_date  FROM marc WHERE marc_rec_no='0000''7'"_s;
    QTest::newRow("catalogue data, narrow")
        << marcNarrowDataSql(u"0000'7"_s)
        << u"SELECT * FROM marc_data WHERE marc_rec_no='0000''7' ORDER BY data_serial"_s;
    QString wide = u"SELECT "_s;
    for (const QString &column : {u"marc01"_s, u"marc02"_s, u"marc03"_s}) {
        wide += u"dump(substr(%1,1,500),16),dump(substr(%1,501,500),16),"
                u"dump(substr(%1,1001,500),16),dump(substr(%1,1501),16),"_s.arg(column);
    }
    wide.chop(1);
    QTest::newRow("catalogue data, wide")
        << marcWideDataSql(u"0000'7"_s)
        << wide + u" FROM marc_data WHERE marc_rec_no='0000''7' ORDER BY data_serial"_s;
}

void TestRunStatements::shownAsTheLibrarysText()
{
    QFETCH(Statement, statement);
    QFETCH(QString, text);
    QCOMPARE(statement.text(), text);
}

QTEST_GUILESS_MAIN(TestRunStatements)
#include "tst_runstatements.moc"
