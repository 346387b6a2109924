/*
 * Runs the reference centre as a command-line program. It parses the options, opens the store,
 * builds the server with its TLS files and profile, loads a starting fault plan, binds, prints the
 * URL and serves until a stop signal. Option mistakes exit with 2 and failures to open the store
 * or to listen exit with 1, each with a message on stderr. All checks finish before listening, so
 * a started server has its options in force.
 */
#include "centreserver.h"
#include "centrestore.h"
#include "common/platform/stopsignals.h"
#include "listenaddress.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <optional>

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

// The certificate and key for https when both options are given, nothing for plain HTTP; error
// says what is wrong with them otherwise.
std::optional<TlsFiles> readTlsOptions(const QCommandLineParser &parser,
                                       const QCommandLineOption &certOption,
                                       const QCommandLineOption &keyOption, QString &error)
{
    // Giving exactly one of the two is an error. Giving neither means plain HTTP, which returns
    // nothing and leaves error empty.
    if (parser.isSet(certOption) != parser.isSet(keyOption)) {
        error = u"--tls-cert and --tls-key go together"_s;
        return std::nullopt;
    }
    if (!parser.isSet(certOption))
        return std::nullopt;
    const QString certFile = parser.value(certOption);
    const QString keyFile = parser.value(keyOption);
    // Each file is opened only to check that it can be read, so a bad path is reported as a usage
    // error before the store or server is set up.
    for (const QString &path : {certFile, keyFile}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = path + u": "_s + file.errorString();
            return std::nullopt;
        }
    }
    return TlsFiles{certFile, keyFile};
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
    const QCommandLineOption tlsCertOption(
        u"tls-cert"_s, u"Serve https with this certificate chain (PEM); needs --tls-key."_s,
        u"file"_s);
    const QCommandLineOption tlsKeyOption(
        u"tls-key"_s, u"The private key (PEM, unencrypted) of --tls-cert."_s, u"file"_s);
    const QCommandLineOption profileOption(
        u"profile"_s,
        u"How replies fill the fields the protocol leaves open: reference (default) or other."_s,
        u"name"_s, u"reference"_s);
    parser.addOptions(
        {listenOption, dbOption, faultsOption, tlsCertOption, tlsKeyOption, profileOption});
    // process exits by itself for --help and for unknown options.
    parser.process(app);

    const std::optional<CentreProfile> profile = centreProfileNamed(parser.value(profileOption));
    if (!profile)
        return fail(kUsageError,
                    u"--profile takes reference or other, not "_s + parser.value(profileOption));

    const std::optional<ListenAddress> listen = parseListenAddress(parser.value(listenOption));
    if (!listen)
        return fail(kUsageError, u"--listen takes HOST:PORT, not "_s + parser.value(listenOption));
    QString error;
    const std::optional<TlsFiles> tls = readTlsOptions(parser, tlsCertOption, tlsKeyOption, error);
    // An empty tls does not mean failure, since plain HTTP also gives nothing; only a set error
    // does.
    if (!error.isEmpty())
        return fail(kUsageError, error);
    CentreStore store;
    // With the default ":memory:" the data lasts only as long as the process.
    if (!store.open(parser.value(dbOption), error))
        return fail(kRunError, error);
    // The fault plan lives in the server, so the fault file can only be loaded once the server
    // exists.
    CentreServer server(store, tls, *profile);
    if (!server.setupError().isEmpty())
        return fail(kUsageError, server.setupError());
    if (parser.isSet(faultsOption) &&
        !loadFaultFile(server.faults(), parser.value(faultsOption), error)) {
        return fail(kUsageError, error);
    }

    // bind returns the port actually bound, which for port 0 is the free one chosen, or a negative
    // number on failure.
    const int port = server.bind(listen->host, listen->port);
    if (port < 0 || !server.start())
        return fail(kRunError, u"cannot listen on "_s + parser.value(listenOption));
    // The printed URL carries the resolved port. Flushing at once lets a process reading stdout
    // get it without waiting for the buffer to fill.
    std::printf("%s\n", qPrintable(serverUrl(listen->host, port, tls.has_value())));
    std::fflush(stdout);
    // Blocks until a stop signal arrives; the server then stops, and it is destroyed before the
    // store, which was declared earlier.
    waitForStopSignal();
    server.stop();
    return 0;
}
