#include "centreserver.h"
#include "centrestore.h"
#include "listenaddress.h"
#include "stopsignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kUsageError = 2;
constexpr int kRunError = 1;

int fail(int code, const QString &message)
{
    std::fprintf(stderr, "refcentre: %s\n", qPrintable(message));
    return code;
}

bool loadFaultFile(FaultPlan &plan, const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + u": "_s + file.errorString();
        return false;
    }
    if (plan.load(file.readAll(), error))
        return true;
    error = path + u": "_s + error;
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before any thread exists, so that every thread inherits the blocked stop signals.
    blockStopSignals();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Reference regional universal-card centre: answers the "
                                     "centre scripts under /general/ for tests and demos."_s);
    parser.addHelpOption();
    const QCommandLineOption listenOption(
        u"listen"_s, u"Address to listen on; port 0 picks a free one (default 127.0.0.1:0)."_s,
        u"host:port"_s, u"127.0.0.1:0"_s);
    const QCommandLineOption dbOption(
        u"db"_s, u"SQLite file that holds the centre's data (default: in memory)."_s, u"file"_s,
        u":memory:"_s);
    const QCommandLineOption faultsOption(u"faults"_s, u"JSON fault plan to start with."_s,
                                          u"file"_s);
    parser.addOptions({listenOption, dbOption, faultsOption});
    parser.process(app);

    const std::optional<ListenAddress> listen = parseListenAddress(parser.value(listenOption));
    if (!listen)
        return fail(kUsageError, u"--listen takes HOST:PORT, not "_s + parser.value(listenOption));
    QString error;
    CentreStore store;
    if (!store.open(parser.value(dbOption), error))
        return fail(kRunError, error);
    CentreServer server(store);
    if (parser.isSet(faultsOption) &&
        !loadFaultFile(server.faults(), parser.value(faultsOption), error)) {
        return fail(kUsageError, error);
    }

    const int port = server.bind(listen->host, listen->port);
    if (port < 0 || !server.start())
        return fail(kRunError, u"cannot listen on "_s + parser.value(listenOption));
    std::printf("%s\n", qPrintable(serverUrl(listen->host, port)));
    std::fflush(stdout);
    waitForStopSignal();
    server.stop();
    return 0;
}
