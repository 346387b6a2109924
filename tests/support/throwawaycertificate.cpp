/*
 * Makes a throwaway certificate authority and a server certificate it signed by running the
 * openssl command three times in the given folder. makeThrowawayCertificate writes its own
 * openssl.cnf there first, then runs the steps in order through runOpenSsl and stops at the first
 * failure, leaving that failure's text in error. The later steps read files the earlier ones
 * wrote: the signing step needs ca.crt, ca.key and server.csr.
 */
#include "throwawaycertificate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each wait, for the start and for the finish, may take up to a minute before the run counts as
// failed.
constexpr int kWaitMs = 60000;
const QString kValidDays = u"3"_s;

// Our own configuration, so that the system's openssl.cnf cannot add or change extensions.
const char kConfig[] = R"([req]
distinguished_name = subject
prompt = no

[subject]
CN = throwaway

[authority]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash

[server]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid, issuer
)";

// A new P-256 elliptic-curve key for each req call; -nodes writes it without a passphrase, so the
// .key files are plain PEM.
const QStringList kNewKey = {u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                             u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s};

// Runs openssl in folder; empty, or what went wrong.
QString runOpenSsl(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // Merging the channels puts openssl's error text into the buffer that readAll returns for the
    // failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"openssl"_s, arguments);
    if (!process.waitForStarted(kWaitMs))
        return u"openssl could not be started: "_s + process.errorString();
    if (!process.waitForFinished(kWaitMs)) {
        // After the kill, a second wait lets the process end before the function returns.
        process.kill();
        process.waitForFinished(kWaitMs);
        return u"openssl did not finish"_s;
    }
    // A crash counts as failure even when exitCode happens to read 0.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return u"openssl "_s + arguments.join(u' ') + u" failed: "_s +
               QString::fromLocal8Bit(process.readAll());
    }
    return {};
}

} // namespace

ThrowawayCertificate makeThrowawayCertificate(const QString &folder)
{
    const QDir dir(folder);
    ThrowawayCertificate result;
    result.caFile = dir.filePath(u"ca.crt"_s);
    result.caKeyFile = dir.filePath(u"ca.key"_s);
    result.certFile = dir.filePath(u"server.crt"_s);
    result.keyFile = dir.filePath(u"server.key"_s);

    const QString config = dir.filePath(u"openssl.cnf"_s);
    QFile configFile(config);
    if (!configFile.open(QIODevice::WriteOnly) ||
        configFile.write(kConfig, sizeof kConfig - 1) != qint64(sizeof kConfig - 1)) {
        result.error = config + u": "_s + configFile.errorString();
        return result;
    }
    configFile.close();

    const QString serial =
        QString::number(QRandomGenerator::global()->generate64() >> 2); // positive, below 2^62
    // Step one makes the self-signed authority with the authority section; step two makes the
    // server key and request; step three signs that request with the authority and takes the
    // server section's extensions through -extfile.
    const QList<QStringList> steps = {
        QStringList{u"req"_s, u"-config"_s, config, u"-x509"_s} + kNewKey +
            QStringList{u"-keyout"_s, result.caKeyFile, u"-out"_s, result.caFile, u"-days"_s,
                        kValidDays, u"-subj"_s, u"/CN=Throwaway test authority"_s, u"-extensions"_s,
                        u"authority"_s},
        QStringList{u"req"_s, u"-config"_s, config, u"-new"_s} + kNewKey +
            QStringList{u"-keyout"_s, result.keyFile, u"-out"_s, dir.filePath(u"server.csr"_s),
                        u"-subj"_s, u"/CN=127.0.0.1"_s},
        QStringList{u"x509"_s, u"-req"_s, u"-in"_s, dir.filePath(u"server.csr"_s), u"-CA"_s,
                    result.caFile, u"-CAkey"_s, result.caKeyFile, u"-set_serial"_s, serial,
                    u"-days"_s, kValidDays, u"-extfile"_s, config, u"-extensions"_s, u"server"_s,
                    u"-out"_s, result.certFile},
    };
    // Each step needs files from the ones before it, so the first failure ends the loop; on
    // success, error keeps the last step's empty result.
    for (const QStringList &arguments : steps) {
        result.error = runOpenSsl(folder, arguments);
        if (!result.error.isEmpty())
            break;
    }
    return result;
}
