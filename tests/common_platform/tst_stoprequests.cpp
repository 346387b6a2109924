#include "common/platform/stoprequests.h"

#include <QTest>

#include <csignal>

class TestStopRequests : public QObject
{
    Q_OBJECT

private slots:
    void signalsAskInsteadOfEnding();
};

// Once caught, SIGINT and SIGTERM only ask: the process lives on and sees the request.
void TestStopRequests::signalsAskInsteadOfEnding()
{
    platform::catchStopRequests();
    QVERIFY(!platform::stopRequested());
    QCOMPARE(std::raise(SIGINT), 0);
    QVERIFY(platform::stopRequested());
    QCOMPARE(std::raise(SIGTERM), 0);
    QVERIFY(platform::stopRequested());
}

QTEST_GUILESS_MAIN(TestStopRequests)
#include "tst_stoprequests.moc"
