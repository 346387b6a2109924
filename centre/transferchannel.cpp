#include "transferchannel.h"

#include "transfererror.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// Errors that mean the centre gave no reply; any other error still carries the centre's page.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError &&
           (error < QNetworkReply::ContentAccessDenied ||
            error == QNetworkReply::UnknownContentError ||
            error == QNetworkReply::ProtocolUnknownError ||
            error == QNetworkReply::ProtocolInvalidOperationError);
}

} // namespace

TransferChannel::TransferChannel(QObject *parent) : QObject(parent)
{
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QByteArray TransferChannel::OpenURL(const QString &url)
{
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() || target.scheme().isEmpty() || target.host().isEmpty())
        throw TransferError(u"not a valid centre address: "_s + url);

    m_running = true;
    if (m_busy)
        m_busy(true);
    const auto done = qScopeGuard([this] {
        m_running = false;
        if (m_busy)
            m_busy(false);
    });

    QNetworkRequest request(target);
    request.setTransferTimeout(int(m_timeout.count()));
    QNetworkReply *reply = m_manager.get(request);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QNetworkReply::NetworkError error = reply->error();
    const QString reason = reply->errorString();
    const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const QByteArray body = reply->readAll();
    reply->deleteLater();

    if (error == QNetworkReply::OperationCanceledError)
        throw TransferError(
            u"no reply from the centre within %1 s: "_s.arg(m_timeout.count() / 1000.0) + url);
    if (isTransportError(error) || (error != QNetworkReply::NoError && !hasStatus))
        throw TransferError(reason);
    return body;
}
