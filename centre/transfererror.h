#pragma once

#include <QString>

#include <stdexcept>

// A centre request that got no reply at all: the centre unreachable, the connection broken,
// or no answer within the time-out. The centre operations let it through to the run, which
// goes on with its next step. An HTTP error page is not a TransferError: it is a reply.
class TransferError : public std::runtime_error
{
public:
    explicit TransferError(const QString &reason);
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};
