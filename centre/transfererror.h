#pragma once

#include <QString>

#include <stdexcept>

// A centre request that got no usable reply: the centre unreachable, the connection lost, no
// complete reply within the deadline, the run stopped, an HTTP status other than 200, a reply
// too large, a certificate refused, or a reply the protocol cannot read. The centre operations
// let it through to the run, which counts the step as failed and logs the reason.
class TransferError : public std::runtime_error
{
public:
    enum class Cause
    {
        BadAddress,  // the centre address is no http or https URL
        Unreachable, // no connection could be made: nothing was sent
        Certificate, // the centre's certificate was refused
        Lost,        // the connection broke after the request went out
        Deadline,    // no complete reply within the deadline
        Stopped,     // the run was asked to stop during the request
        Status,      // an HTTP status other than 200
        TooLarge,    // a reply larger than the bound
        BadReply,    // a reply that the protocol cannot read
    };

    TransferError(Cause cause, const QString &reason);
    Cause cause() const { return m_cause; }
    QString reason() const { return m_reason; }

private:
    Cause m_cause;
    QString m_reason;
};

// The start of a reply as readable text, for a reason: decoded as GBK, the markup of an HTML
// page and its head left out, bytes that form no character dropped, control characters and
// runs of blanks shown as one blank, at most 80 characters, cut between characters.
QString replyExcerpt(const QByteArray &body);
QString replyExcerpt(QString text);
