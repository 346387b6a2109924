#include "transfererror.h"

#include "common/gbk.h"

TransferError::TransferError(Cause cause, const QString &reason)
    : std::runtime_error(reason.toStdString()), m_cause(cause), m_reason(reason)
{}

QString replyExcerpt(const QByteArray &body)
{
    return replyExcerpt(fromGbk(body.left(160)));
}

QString replyExcerpt(QString text)
{
    text.truncate(80);
    for (QChar &c : text) {
        if (c.unicode() < 32 || c.unicode() == 127)
            c = u' ';
    }
    return text.trimmed();
}
