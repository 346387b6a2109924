#pragma once

#include "centreservice.h"
#include "faultplan.h"
#include "requestlog.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class CentreStore;
namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The certificate chain and private key (PEM files) of a centre that serves https.
struct TlsFiles
{
    QString certFile;
    QString keyFile;
};

// The reference regional centre over HTTP or https. GET "/general/<script>.php?strChr=..." answers
// the six scripts (replies in GBK, closed by GS; unreadable requests get "-1" and a reason with
// HTTP 400, an unknown path 404, another method 405). For tests, and to loopback peers only
// (403 otherwise), it offers: GET /control/health; GET /control/state (the store as JSON);
// GET and DELETE /control/requests (the script requests received); POST /control/faults (a
// fault plan, see FaultPlan) and DELETE /control/faults.
class CentreServer
{
public:
    // Serves plain HTTP, or https with the given certificate and key.
    explicit CentreServer(CentreStore &store, const std::optional<TlsFiles> &tls = std::nullopt,
                          CentreProfile profile = CentreProfile::Reference);
    ~CentreServer();
    CentreServer(const CentreServer &) = delete;
    CentreServer &operator=(const CentreServer &) = delete;

    // Empty, or why the server cannot serve: the certificate or key was refused.
    QString setupError() const { return m_setupError; }

    FaultPlan &faults() { return m_faults; }

    // Binds to host and port (0 picks a free port); the port bound, or -1.
    int bind(const QString &host, int port);
    // Serves on a thread of its own until stop(); false when serving could not begin.
    bool start();
    // Stops accepting, lets the requests in progress finish (trickled and oversized replies end
    // early, unfinished), and ends serving.
    void stop();

private:
    void routeScripts();
    void routeControl();
    void answerScript(const httplib::Request &request, httplib::Response &response);
    void applyFault(const Fault &fault, Script script, const QStringList &fields,
                    const httplib::Request &request, httplib::Response &response);
    void answerState(httplib::Response &response);
    void loadFaults(const httplib::Request &request, httplib::Response &response);

    CentreStore &m_store;
    CentreService m_service;
    FaultPlan m_faults;
    RequestLog m_log;
    QString m_setupError;
    std::unique_ptr<httplib::Server> m_http;
    std::thread m_thread;
    std::atomic<bool> m_ended = false;
    std::atomic<bool> m_stopping = false;
};
