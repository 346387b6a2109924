/*
 * Runs the refcentre program as a child process and talks to it over HTTP or https. start() adds
 * default arguments and reads the centre's address from the first line it prints; host, port and
 * scheme are then taken from that address and used by every request. get(), call(), control(),
 * setFaults() and received() all go through request(), which picks https when the address starts
 * with "https:". stop() and stopWith() send a signal and then wait through exitCode(), and the
 * destructor kills a process that is still running.
 */
#include "centreprocess.h"

#include "centrewire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <signal.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// One limit for every wait: starting, output to read, and finishing.
constexpr int kWaitMs = 30000;
#ifdef Q_OS_WIN
constexpr int kStopSignal = CTRL_BREAK_EVENT;
#else
constexpr int kStopSignal = SIGTERM;
#endif

} // namespace

CentreProcess::~CentreProcess()
{
    // kill() ends the process without letting it clean up; waiting afterwards reaps it before the
    // QProcess is destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }
}

bool CentreProcess::start(const QStringList &arguments)
{
    QStringList all = arguments;
    // Port 0 lets the system choose a free port, which the centre then reports in its first line.
    if (!all.contains(u"--listen"_s))
        all << u"--listen"_s << u"127.0.0.1:0"_s;
    const QString profile = qEnvironmentVariable("CARDSYS_CENTRE_PROFILE");
    // An explicit --profile argument wins over the environment variable.
    if (!profile.isEmpty() && !all.contains(u"--profile"_s))
        all << u"--profile"_s << profile;
    m_process.setProgram(QStringLiteral(BINARY_DIR "/refcentre/refcentre"));
    m_process.setArguments(all);
#ifdef Q_OS_WIN
    // A process group of its own, so that a console control event reaches the centre alone.
    m_process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *arguments) {
        arguments->flags |= CREATE_NEW_PROCESS_GROUP;
    });
#endif
    m_process.start();
    if (!m_process.waitForStarted(kWaitMs))
        return false;
    // Waits until a whole line is there. A process that exits first, for example on bad arguments,
    // makes waitForReadyRead fail, so start() returns false while exitCode() and standardError()
    // still work.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(kWaitMs))
            return false;
    }
    m_url = QString::fromUtf8(m_process.readLine()).trimmed();
    const QUrl url(m_url);
    m_host = url.host();
    m_port = quint16(url.port());
    return url.isValid() && m_port != 0;
}

bool CentreProcess::stop()
{
    return stopWith(kStopSignal) == 0;
}

int CentreProcess::stopWith(int signal)
{
#ifdef Q_OS_WIN
    // Ctrl+Break is sent to the process group whose id is the child's process id; that group
    // exists because of CREATE_NEW_PROCESS_GROUP in start().
    GenerateConsoleCtrlEvent(DWORD(signal), DWORD(m_process.processId()));
#else
    ::kill(pid_t(m_process.processId()), signal);
#endif
    return exitCode();
}

int CentreProcess::exitCode()
{
    // -1 when the process is still running when the wait runs out, or when it crashed.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(kWaitMs))
        return -1;
    if (m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

QString CentreProcess::standardError()
{
    return QString::fromUtf8(m_process.readAllStandardError());
}

HttpReply CentreProcess::request(const QByteArray &method, const QByteArray &target,
                                 const QByteArray &body) const
{
    if (m_url.startsWith(u"https:"_s))
        return httpsRequest(m_host, m_port, m_caFile, method, target, body);
    return httpRequest(m_host, m_port, method, target, body);
}

HttpReply CentreProcess::get(const QByteArray &target) const
{
    return request("GET", target);
}

HttpReply CentreProcess::call(const QString &script, const QStringList &fields) const
{
    return get(scriptTarget(script, fields));
}

QJsonObject CentreProcess::control(const QByteArray &method, const QByteArray &path,
                                   const QByteArray &body) const
{
    // A body that is not JSON gives a null document, whose object() is empty.
    return QJsonDocument::fromJson(request(method, path, body).body).object();
}

bool CentreProcess::setFaults(const QByteArray &plan) const
{
    return request("POST", "/control/faults", plan).status == 200;
}

int CentreProcess::received(const QString &script) const
{
    int count = 0;
    const QJsonArray requests =
        control("GET", "/control/requests").value(QStringLiteral("requests")).toArray();
    for (const QJsonValue &request : requests)
        count += request[QStringLiteral("script")].toString() == script ? 1 : 0;
    return count;
}
