#include "centreprocess.h"
#include "centrewire.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using namespace Qt::Literals::StringLiterals;

// Starting and stopping the program.
class TestCentreCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void printsItsAddressFirst();
    void stopSignalEndsCleanly_data();
    void stopSignalEndsCleanly();
    void badArgumentsEndWithUsageError_data();
    void badArgumentsEndWithUsageError();
    void busyPortIsAnError();
};

void TestCentreCommandLine::printsItsAddressFirst()
{
    CentreProcess centre;
    QVERIFY2(centre.start(), qPrintable(centre.standardError()));
    QVERIFY(QRegularExpression(u"^http://127\\.0\\.0\\.1:[1-9][0-9]*$"_s)
                .match(centre.url())
                .hasMatch());
    QCOMPARE(centre.control("GET", "/control/health")[u"status"_s].toString(), u"ok"_s);
}

void TestCentreCommandLine::stopSignalEndsCleanly_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestCentreCommandLine::stopSignalEndsCleanly()
{
    QFETCH(int, signal);
    CentreProcess centre;
    QVERIFY2(centre.start(), qPrintable(centre.standardError()));
    centre.call(u"force_lend"_s, lendFields(u"P1"_s, u"C1"_s, u"LIB01"_s));
    QCOMPARE(centre.stopWith(signal), 0);
}

void TestCentreCommandLine::badArgumentsEndWithUsageError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("listen without port")
        << QStringList{u"--listen"_s, u"127.0.0.1"_s} << u"--listen"_s;
    QTest::newRow("port out of range")
        << QStringList{u"--listen"_s, u"127.0.0.1:70000"_s} << u"--listen"_s;
    QTest::newRow("missing fault file")
        << QStringList{u"--faults"_s, u"/nonexistent/faults.json"_s} << u"faults.json"_s;
}

void TestCentreCommandLine::badArgumentsEndWithUsageError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    CentreProcess centre;
    QVERIFY(!centre.start(arguments));
    QCOMPARE(centre.exitCode(), 2);
    QVERIFY2(centre.standardError().contains(message), qPrintable(message));
}

void TestCentreCommandLine::busyPortIsAnError()
{
    CentreProcess first;
    QVERIFY2(first.start(), qPrintable(first.standardError()));
    CentreProcess second;
    QVERIFY(!second.start({u"--listen"_s, u"127.0.0.1:"_s + QString::number(first.port())}));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(second.standardError().contains(u"cannot listen"_s));
}

QTEST_GUILESS_MAIN(TestCentreCommandLine)
#include "tst_centrecommandline.moc"
