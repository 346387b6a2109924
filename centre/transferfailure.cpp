/*
 * Turns a failed libcurl transfer or a non-200 HTTP reply into a TransferError whose Cause sorts
 * the failure and whose reason reads as Chinese text for a librarian. curlFailure maps each
 * libcurl code to a Cause and a fixed phrase, and uses the system error number or the certificate
 * verdict where these refine it. statusFailure names the HTTP status and adds the start of the
 * reply body only when something readable is left.
 */
#include "transferfailure.h"

#include <cerrno>
#include <curl/curl.h>

using namespace Qt::Literals::StringLiterals;
using Cause = TransferError::Cause;

namespace {

// Shared lead-ins for each group of causes; the specific detail is appended after them.
const QString NotConnected = u"无法连接中心："_s;
const QString Broken = u"连接中断，未收到完整应答："_s;
const QString CertificateRefused = u"中心证书未通过验证："_s;

// Only a refused connection is recognised on every platform; Windows reports it as its own socket
// error number.
bool refused(long osErrno)
{
#ifdef _WIN32
    return osErrno == 10061; // WSAECONNREFUSED
#else
    return osErrno == ECONNREFUSED;
#endif
}

// Unreachable network or host is told apart only outside Windows; on Windows any other error falls
// to the generic phrase.
QString notConnected(long osErrno)
{
    if (refused(osErrno))
        return u"连接被拒绝（中心服务未运行或端口有误）"_s;
#ifndef _WIN32
    if (osErrno == ENETUNREACH || osErrno == EHOSTUNREACH)
        return u"网络不通"_s;
#endif
    return u"连接未能建立"_s;
}

// The certificate check's verdict (OpenSSL's X509_V_ERR numbers).
QString certificateProblem(long verifyResult)
{
    // The verdict is used only after libcurl reported a failed peer verification; any number not
    // listed gets the combined "untrusted or wrong address" phrase.
    switch (verifyResult) {
    case 9:
        return u"证书尚未生效"_s;
    case 10:
        return u"证书已过期"_s;
    case 18:
    case 19:
        return u"自签名证书，不受信任"_s;
    case 2:
    case 20:
    case 21:
        return u"证书的颁发机构不受信任"_s;
    case 62:
        return u"证书与中心地址不符"_s;
    default:
        return u"证书不受信任或与中心地址不符"_s;
    }
}

// Listed codes get their own name; the others fall back by range, so 418 gives the generic 4xx
// phrase, 302 the redirect phrase, and anything below 300 the "abnormal reply" phrase.
QString statusName(long status)
{
    switch (status) {
    case 400:
        return u"请求有误"_s;
    case 401:
        return u"需要身份验证"_s;
    case 403:
        return u"拒绝访问"_s;
    case 404:
        return u"找不到请求的脚本"_s;
    case 500:
        return u"服务器内部错误"_s;
    case 502:
        return u"网关错误"_s;
    case 503:
        return u"服务暂不可用"_s;
    case 504:
        return u"网关超时"_s;
    default:
        break;
    }
    if (status >= 500)
        return u"服务器错误"_s;
    if (status >= 400)
        return u"请求未被接受"_s;
    if (status >= 300)
        return u"要求转到其他地址"_s;
    return u"非正常应答"_s;
}

} // namespace

// Any code not listed, e.g. a write error, is reported as Lost and keeps its number in the text so
// it can still be looked up.
TransferError curlFailure(int curlCode, long osErrno, long verifyResult,
                          std::chrono::milliseconds deadline)
{
    switch (CURLcode(curlCode)) {
    case CURLE_OPERATION_TIMEDOUT:
        // The deadline is shown in seconds: 2500 ms reads as 2.5, 30000 ms as 30.
        return {Cause::Deadline,
                u"中心未在 %1 秒内完成应答"_s.arg(double(deadline.count()) / 1000)};
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return {Cause::BadAddress, u"中心地址无效"_s};
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return {Cause::Unreachable, NotConnected + u"找不到服务器名称"_s};
    case CURLE_COULDNT_CONNECT:
        return {Cause::Unreachable, NotConnected + notConnected(osErrno)};
    case CURLE_PEER_FAILED_VERIFICATION:
        return {Cause::Certificate, CertificateRefused + certificateProblem(verifyResult)};
    case CURLE_SSL_CACERT_BADFILE:
        return {Cause::Certificate, CertificateRefused + u"证书颁发机构文件无法读取"_s};
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
        return {Cause::Certificate, CertificateRefused + u"安全连接未能建立"_s};
    case CURLE_GOT_NOTHING:
        return {Cause::Lost, Broken + u"中心未返回任何内容"_s};
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return {Cause::Lost, Broken + u"连接被中心断开"_s};
    case CURLE_PARTIAL_FILE:
        return {Cause::Lost, Broken + u"应答不完整"_s};
    default:
        break;
    }
    return {Cause::Lost, Broken + u"网络错误（代码 %1）"_s.arg(curlCode)};
}

TransferError statusFailure(long status, const QByteArray &body)
{
    const QString detail = replyExcerpt(body);
    // For status 503 with body "busy" the reason is the status line, its name, and then the
    // centre's note; with an empty excerpt the note and its separator are left out.
    return {Cause::Status, u"中心返回 HTTP %1：%2"_s.arg(status).arg(statusName(status)) +
                               (detail.isEmpty() ? QString() : u"；中心说明："_s + detail)};
}
