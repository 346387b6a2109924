/*
 * Implements TransferChannel on libcurl: one easy handle, run through its own multi handle,
 * performs each GET. OpenURL checks the address and the stop request, marks the channel busy and
 * sets the per-request options. It then alternates curl_multi_perform and curl_multi_poll, running
 * meanwhile once the request is out and asking keepWaiting between polls. Afterwards it reads the
 * transfer's result and detaches the handle. It turns a stop, an oversize body, a curl error or a
 * non-200 status into TransferError, in that order. The receive callback fills the body up to the
 * bound.
 */
#include "transferchannel.h"

#include "transfererror.h"
#include "transferfailure.h"

#include <QScopeGuard>

#include <curl/curl.h>
#include <mutex>

using namespace Qt::Literals::StringLiterals;
using Cause = TransferError::Cause;

namespace {

// How often a waiting transfer looks at the stop request.
constexpr int PollMs = 50;

void initialiseCurlOnce()
{
    static std::once_flag once;
    // call_once makes the global libcurl set-up happen a single time even when several channels
    // are built from different threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// An http or https URL with a host: the only addresses the channel fetches.
bool isHttpUrl(const QByteArray &url)
{
    const QByteArray lower = url.left(8).toLower();
    const qsizetype rest = lower.startsWith("http://") ? 7 : lower.startsWith("https://") ? 8 : -1;
    return rest > 0 && url.size() > rest && url.at(rest) != '/' && url.at(rest) != '?';
}

// Whether the transfer's request has gone out (a fresh connection is first opened).
bool requestSent(CURL *easy)
{
    long bytes = 0;
    // The request size stays 0 until libcurl has written the request, so a transfer still
    // connecting reads as not sent.
    return curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &bytes) == CURLE_OK && bytes > 0;
}

} // namespace

// One easy handle driven by a private multi handle: the multi handle keeps the kept-alive
// connection between look-ups and lets the wait for a reply be cut short at any moment.
struct TransferChannel::Curl
{
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    QByteArray body;
    qint64 maxBody = 0;
    bool tooLarge = false;

    Curl()
    {
        initialiseCurlOnce();
        multi = curl_multi_init();
        easy = curl_easy_init();
        // A failed construction throws, so a TransferChannel never holds a half-built handle pair.
        if (!multi || !easy)
            throw std::bad_alloc();
        setFixedOptions();
    }
    ~Curl()
    {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }

    static size_t receive(char *data, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Curl *>(user);
        // With the body 5 bytes short of the bound, an incoming 10-byte piece sets tooLarge.
        // Returning a count other than size*count makes libcurl abort with a write error.
        const qint64 bytes = qint64(size * count);
        if (self->body.size() + bytes > self->maxBody) {
            self->tooLarge = true;
            return 0; // ends the transfer: the rest is not read
        }
        self->body.append(data, bytes);
        return size_t(bytes);
    }

    void setFixedOptions()
    {
        // Timeouts then work without signals, which matters when transfers run off the main
        // thread.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are not followed, so a 3xx reply ends as a non-200 status failure.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Dot segments such as "/../" are sent unchanged rather than resolved, keeping the URL
        // bytes as built.
        curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "cardsync");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Curl::receive);
        // The callback gets this Curl object; it stays at one address because the channel owns it
        // through a unique_ptr.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    }
};

TransferChannel::TransferChannel(QObject *parent)
    : QObject(parent), m_curl(std::make_unique<Curl>())
{}

TransferChannel::~TransferChannel() = default;

QByteArray TransferChannel::OpenURL(const QString &url, Request kind,
                                    const std::function<void()> &meanwhile)
{
    const QByteArray target = url.toUtf8();
    if (!isHttpUrl(target))
        throw TransferError(Cause::BadAddress, u"中心地址不是 http 或 https 地址："_s + url);
    // The stop request is looked at before the busy flag is set, so a stopped run sends nothing
    // and never shows busy.
    if (m_keepWaiting && !m_keepWaiting())
        throw TransferError(Cause::Stopped, u"运行中止，请求未发出"_s);

    m_running = true;
    if (m_busy)
        m_busy(true);
    // The guard clears the busy state on every exit, including each throw below.
    const auto done = qScopeGuard([this] {
        m_running = false;
        if (m_busy)
            m_busy(false);
    });

    Curl &curl = *m_curl;
    CURL *easy = curl.easy;
    const bool change = kind == Request::Change;
    // Per-request state is reset because the same Curl object serves every call.
    curl.body.clear();
    curl.tooLarge = false;
    curl.maxBody = m_maxReplyBytes;
    curl_easy_setopt(easy, CURLOPT_URL, target.constData());
    // For a change, a new connection is opened and closed after use, so libcurl has no reused
    // connection on which to resend it.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, long(change));
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, long(change));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(m_deadline.count()));
    // libcurl refuses early when the announced length exceeds the bound; the receive callback
    // covers replies that announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxReplyBytes));
    const QByteArray caFile = m_caFile.toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.constData());

    curl_multi_add_handle(curl.multi, easy);
    bool stopped = false;
    int running = 1;
    // With no meanwhile given, the flag starts true and the wait never stops for it.
    bool waitedMeanwhile = !meanwhile;
    while (running > 0) {
        curl_multi_perform(curl.multi, &running);
        // meanwhile runs once, as soon as the request bytes are out or the transfer has ended,
        // whichever comes first.
        if (!waitedMeanwhile && (running == 0 || requestSent(easy))) {
            waitedMeanwhile = true;
            meanwhile();
            // Skipping the poll lets the transfer be advanced again at once, since meanwhile may
            // have taken long enough for the reply to arrive.
            continue; // the reply may have come in the meantime
        }
        if (running == 0)
            break;
        if (m_keepWaiting && !m_keepWaiting()) {
            stopped = true;
            break;
        }
        // The poll returns on socket activity or after PollMs, which bounds the time between
        // keepWaiting checks to about 50 ms.
        curl_multi_poll(curl.multi, nullptr, 0, PollMs, nullptr);
    }
    CURLcode code = CURLE_OK;
    int queued = 0;
    // The queue is drained fully; only a DONE message for this handle sets the result, so an
    // abandoned transfer leaves CURLE_OK, and the stop is checked first.
    while (const CURLMsg *message = curl_multi_info_read(curl.multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            code = message->data.result;
    }
    // Removing an unfinished transfer closes its connection.
    curl_multi_remove_handle(curl.multi, easy);

    if (stopped)
        throw TransferError(Cause::Stopped, u"运行中止，请求未完成"_s);
    // tooLarge is checked before the result code, because the callback's refusal shows up as a
    // write error rather than as a size error.
    if (curl.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        throw TransferError(Cause::TooLarge,
                            u"中心应答超过 %1 字节，未再读取"_s.arg(m_maxReplyBytes));
    if (code != CURLE_OK) {
        long osErrno = 0;
        long verifyResult = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
        curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        // The OS error number and the certificate verification result let curlFailure say why the
        // connection failed.
        throw curlFailure(code, osErrno, verifyResult, m_deadline);
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // Any status but 200 is a failure, including redirects and other 2xx codes.
    if (status != 200)
        throw statusFailure(status, curl.body);
    return curl.body;
}
