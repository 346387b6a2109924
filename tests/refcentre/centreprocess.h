#pragma once

#include "httpclient.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The refcentre program run for a test: started on a free loopback port unless the arguments
// say otherwise, with the reply profile CARDSYS_CENTRE_PROFILE names (when set and the
// arguments name none), talked to over HTTP (https when its address says so), and stopped with
// SIGTERM (Windows: Ctrl+Break to its own process group, which reaches it when the test runs in a
// console). A process still running when the object goes is killed.
class CentreProcess
{
public:
    CentreProcess() = default;
    ~CentreProcess();
    CentreProcess(const CentreProcess &) = delete;
    CentreProcess &operator=(const CentreProcess &) = delete;

    // Starts the program and reads its address from the first line of its output.
    bool start(const QStringList &arguments = {});
    // Sends SIGTERM (Windows: Ctrl+Break); true when the program then ended with exit code 0.
    bool stop();
    // Sends a signal (Windows: a console control event) and waits for the end; the exit code,
    // or -1 on a crash.
    int stopWith(int signal);
    // Waits for a program that is expected to end by itself; its exit code.
    int exitCode();
    QString standardError();

    QString url() const { return m_url; }
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }

    // The authorities (PEM file) trusted when the centre serves https.
    void setCaFile(const QString &caFile) { m_caFile = caFile; }

    HttpReply get(const QByteArray &target) const;
    HttpReply call(const QString &script, const QStringList &fields) const;
    // A control request; the JSON reply, or an empty object when the reply was not JSON.
    QJsonObject control(const QByteArray &method, const QByteArray &path,
                        const QByteArray &body = {}) const;
    // Sets the fault plan; true when the centre took it.
    bool setFaults(const QByteArray &plan) const;
    // How many requests of a script the centre has received (since they were last forgotten).
    int received(const QString &script) const;

private:
    HttpReply request(const QByteArray &method, const QByteArray &target,
                      const QByteArray &body = {}) const;

    QProcess m_process;
    QString m_caFile;
    QString m_url;
    QString m_host;
    quint16 m_port = 0;
};
