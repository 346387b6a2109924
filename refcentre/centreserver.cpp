#include "centreserver.h"

#include "centrerecord.h"
#include "connectiondrop.h"
#include "statejson.h"
#include "strchr.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <httplib.h>
#include <openssl/err.h>
#include <string>

using namespace Qt::Literals::StringLiterals;
using httplib::Request;
using httplib::Response;

namespace {

constexpr size_t kWorkerThreads = 32;
// Short, so that stop() does not wait long for idle kept-alive connections.
constexpr time_t kKeepAliveSeconds = 2;
// How often a trickled reply looks whether the server stops or the peer has gone.
constexpr std::chrono::milliseconds kTricklePollStep{20};
// The size of the pieces an oversized reply is written in.
constexpr size_t kOversizeChunkBytes = 64 * 1024;

// The listening socket's option. SO_REUSEADDR rebinds a port that an earlier centre left in
// TIME_WAIT; on Windows it would let another socket take a port in use, and SO_EXCLUSIVEADDRUSE
// keeps the port to this centre instead.
#ifdef _WIN32
constexpr int kPortOption = SO_EXCLUSIVEADDRUSE;
#else
constexpr int kPortOption = SO_REUSEADDR;
#endif

const char kReplyType[] = "text/plain; charset=GBK";

const char kErrorPage[] = "<html><head><title>500 Internal Server Error</title></head>"
                          "<body><h1>Internal Server Error</h1>"
                          "<p>The script failed to run.</p></body></html>";
// Bytes no caller can read as a reply: invalid GBK, a NUL, no GS.
const char kGarbage[] = "\x81\xff\x00\xfe<b>Warning</b>: mysql_connect() \x1e\x1f\xa1";

void setRecord(Response &response, const CentreReply &reply)
{
    response.status = reply.httpStatus;
    const QByteArray body = replyBody(reply.record);
    response.set_content(body.constData(), size_t(body.size()), kReplyType);
}

// Waits for the given time in short steps; false as soon as the server stops or the peer has
// gone, so that a slow reply holds up neither stop() nor a worker thread.
bool waitWhileWanted(std::chrono::milliseconds wait, const std::atomic<bool> &stopping,
                     httplib::DataSink &sink)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (stopping || !sink.is_writable())
            return false;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= left.zero())
            return true;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, kTricklePollStep));
    }
}

// The reply with its status line and headers at once, and its body one byte every ms.
void setTrickledRecord(Response &response, const CentreReply &reply, int ms,
                       const std::atomic<bool> &stopping)
{
    response.status = reply.httpStatus;
    const QByteArray body = replyBody(reply.record);
    response.set_content_provider(
        size_t(body.size()), kReplyType,
        [body, ms, &stopping](size_t offset, size_t, httplib::DataSink &sink) {
            return waitWhileWanted(std::chrono::milliseconds(ms), stopping, sink) &&
                   sink.write(body.constData() + offset, 1);
        });
}

// A body of the given size: "1", US, filler and a closing GS, made piece by piece as it is
// sent, so that even the largest never sits in memory.
void setOversizedRecord(Response &response, qint64 bytes, const std::atomic<bool> &stopping)
{
    response.status = 200;
    const auto total = size_t(bytes);
    response.set_content_provider(
        total, kReplyType,
        [total, &stopping](size_t offset, size_t length, httplib::DataSink &sink) {
            if (stopping)
                return false;
            std::string chunk(std::min(length, kOversizeChunkBytes), 'x');
            const auto place = [&](size_t position, QChar c) {
                if (position >= offset && position - offset < chunk.size())
                    chunk[position - offset] = char(c.unicode());
            };
            place(0, u'1');
            place(1, Framing::US);
            place(total - 1, Framing::GS);
            return sink.write(chunk.data(), chunk.size());
        });
}

// Closes the request's connection without a reply; a "-1" reply when that fails.
void dropOrFail(const Request &request, Response &response)
{
    if (!dropConnection({request.local_addr, request.local_port},
                        {request.remote_addr, request.remote_port})) {
        setRecord(response, failureReply(500, u"未能断开连接"_s));
    }
}

void setJson(Response &response, int status, const QJsonObject &object)
{
    response.status = status;
    response.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json");
}

void setOk(Response &response)
{
    setJson(response, 200, {{u"status"_s, u"ok"_s}});
}

QString httpErrorReason(int status)
{
    switch (status) {
    case 404:
        return u"未知的请求地址"_s;
    case 414:
        return u"请求地址过长"_s;
    default:
        return u"请求无效（HTTP %1）"_s.arg(status);
    }
}

// A control handler that answers loopback peers only.
httplib::Server::Handler loopbackOnly(httplib::Server::Handler handler)
{
    return [handler](const Request &request, Response &response) {
        if (!QHostAddress(QString::fromStdString(request.remote_addr)).isLoopback()) {
            setJson(response, 403,
                    {{u"error"_s, u"control endpoints answer loopback peers only"_s}});
            return;
        }
        handler(request, response);
    };
}

// What OpenSSL says went wrong last, oldest first.
QString openSslErrors()
{
    QStringList messages;
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        messages.append(QString::fromLocal8Bit(text));
    }
    return messages.join(u"; "_s);
}

std::unique_ptr<httplib::Server> makeHttpServer(const std::optional<TlsFiles> &tls, QString &error)
{
    if (!tls)
        return std::make_unique<httplib::Server>();
    ERR_clear_error();
    auto server = std::make_unique<httplib::SSLServer>(QFile::encodeName(tls->certFile).constData(),
                                                       QFile::encodeName(tls->keyFile).constData());
    if (!server->is_valid()) {
        error = u"the certificate %1 and the key %2 cannot be used: %3"_s.arg(
            tls->certFile, tls->keyFile, openSslErrors());
    }
    return server;
}

} // namespace

CentreServer::CentreServer(CentreStore &store, const std::optional<TlsFiles> &tls,
                           CentreProfile profile)
    : m_store(store), m_service(store, profile), m_http(makeHttpServer(tls, m_setupError))
{
    m_http->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    m_http->set_keep_alive_timeout(kKeepAliveSeconds);
    // Headers and body leave in separate writes; with Nagle's algorithm the body would wait
    // for the client's delayed acknowledgement, some 40 ms per request on a kept-alive
    // connection.
    m_http->set_tcp_nodelay(true);
    // The library's default adds SO_REUSEPORT, which would let a second centre share the port.
    m_http->set_socket_options([](socket_t socket) {
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, kPortOption, reinterpret_cast<const char *>(&on),
                     socklen_t(sizeof on));
    });
    m_http->set_error_handler([](const Request &, Response &response) {
        if (response.body.empty())
            setRecord(response, failureReply(response.status, httpErrorReason(response.status)));
    });
    routeScripts();
    routeControl();
}

CentreServer::~CentreServer()
{
    stop();
}

int CentreServer::bind(const QString &host, int port)
{
    const std::string address = host.toStdString();
    if (port == 0)
        return m_http->bind_to_any_port(address);
    return m_http->bind_to_port(address, port) ? port : -1;
}

bool CentreServer::start()
{
#ifndef _WIN32
    // Writing to a peer that has gone must fail the write, not end the process (Windows
    // sockets raise no signal).
    std::signal(SIGPIPE, SIG_IGN);
#endif
    m_ended = false;
    m_stopping = false;
    m_thread = std::thread([this] {
        m_http->listen_after_bind();
        m_ended = true;
    });
    // A stop() before the server runs would be lost, so start() returns only once it runs.
    while (!m_http->is_running() && !m_ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !m_ended;
}

void CentreServer::stop()
{
    m_stopping = true;
    m_http->stop();
    if (m_thread.joinable())
        m_thread.join();
}

void CentreServer::routeScripts()
{
    m_http->Get(R"(/general/([^/]*)\.php)", [this](const Request &request, Response &response) {
        answerScript(request, response);
    });
    const httplib::Server::Handler wrongMethod = [](const Request &, Response &response) {
        setRecord(response, failureReply(405, u"只接受 GET 请求"_s));
    };
    const std::string anyScript = R"(/general/.*)";
    m_http->Post(anyScript, wrongMethod);
    m_http->Put(anyScript, wrongMethod);
    m_http->Patch(anyScript, wrongMethod);
    m_http->Delete(anyScript, wrongMethod);
}

void CentreServer::routeControl()
{
    m_http->Get("/control/health",
                loopbackOnly([](const Request &, Response &response) { setOk(response); }));
    m_http->Get("/control/state", loopbackOnly([this](const Request &, Response &response) {
                    answerState(response);
                }));
    m_http->Get("/control/requests", loopbackOnly([this](const Request &, Response &response) {
                    setJson(response, 200, m_log.toJson());
                }));
    m_http->Delete("/control/requests", loopbackOnly([this](const Request &, Response &response) {
                       m_log.clear();
                       setOk(response);
                   }));
    m_http->Post("/control/faults",
                 loopbackOnly([this](const Request &request, Response &response) {
                     loadFaults(request, response);
                 }));
    m_http->Delete("/control/faults", loopbackOnly([this](const Request &, Response &response) {
                       m_faults.clear();
                       setOk(response);
                   }));
}

void CentreServer::answerScript(const Request &request, Response &response)
{
    const QString name = QString::fromStdString(request.matches[1].str());
    const QByteArray target = QByteArray::fromStdString(request.target);
    const std::optional<Script> script = scriptFromName(name);
    if (!script) {
        const QString reason = u"未知的请求："_s + name;
        m_log.add({name, {}, {}, reason, target});
        setRecord(response, failureReply(404, reason));
        return;
    }
    const StrChr strChr =
        readStrChr(QByteArrayView(request.target.data(), qsizetype(request.target.size())));
    const std::optional<QStringList> fields = splitPayload(strChr.payload);
    const QString error = !strChr.error.isEmpty() ? strChr.error
                          : !fields               ? u"记录须以一个字符 29 结束"_s
                                                  : QString();
    if (!error.isEmpty()) {
        m_log.add({name, {}, {}, error, target});
        setRecord(response, failureReply(400, error));
        return;
    }
    const std::optional<Fault> fault = m_faults.take(*script);
    m_log.add({name, *fields, fault ? faultKindName(fault->kind) : QString(), {}, target});
    if (fault)
        applyFault(*fault, *script, *fields, request, response);
    else
        setRecord(response, m_service.answer(*script, *fields));
}

// Faults other than a delay, an inflated count, a trickle and a drop after the effect answer in
// place of the script: the request has no effect on the store.
void CentreServer::applyFault(const Fault &fault, Script script, const QStringList &fields,
                              const Request &request, Response &response)
{
    switch (fault.kind) {
    case Fault::Kind::Delay:
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.ms));
        setRecord(response, m_service.answer(script, fields));
        break;
    case Fault::Kind::Drop:
        dropOrFail(request, response);
        break;
    case Fault::Kind::DropAfterEffect:
        m_service.answer(script, fields);
        dropOrFail(request, response);
        break;
    case Fault::Kind::Trickle:
        setTrickledRecord(response, m_service.answer(script, fields), fault.ms, m_stopping);
        break;
    case Fault::Kind::NonNumeric:
        setRecord(response, {200, joinFields({fault.text, u"服务异常"_s})});
        break;
    case Fault::Kind::Oversize:
        setOversizedRecord(response, fault.bytes, m_stopping);
        break;
    case Fault::Kind::Http500:
        response.status = 500;
        response.set_content(kErrorPage, "text/html; charset=utf-8");
        break;
    case Fault::Kind::Fail:
        setRecord(response, {200, joinFields({u"-1"_s, fault.reason})});
        break;
    case Fault::Kind::Refuse:
        setRecord(response, {200, joinFields({u"0"_s, fault.reason})});
        break;
    case Fault::Kind::Garbage:
        response.set_content(kGarbage, sizeof kGarbage - 1, kReplyType);
        break;
    case Fault::Kind::Empty:
        response.set_content("", 0, kReplyType);
        break;
    case Fault::Kind::HugeCount: {
        CentreReply reply = m_service.answer(script, fields);
        if (reply.httpStatus == 200) {
            const qsizetype firstUs = reply.record.indexOf(Framing::US);
            reply.record = QString::number(fault.claimedCount) + reply.record.mid(firstUs);
        }
        setRecord(response, reply);
        break;
    }
    }
}

void CentreServer::answerState(Response &response)
{
    QString error;
    const std::optional<StoreContents> contents = m_store.contents(error);
    if (!contents)
        setJson(response, 500, {{u"error"_s, error}});
    else
        setJson(response, 200, stateJson(*contents));
}

void CentreServer::loadFaults(const Request &request, Response &response)
{
    QString error;
    if (m_faults.load(QByteArray::fromStdString(request.body), error))
        setOk(response);
    else
        setJson(response, 400, {{u"error"_s, error}});
}
