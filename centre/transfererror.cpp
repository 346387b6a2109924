#include "transfererror.h"

TransferError::TransferError(const QString &reason)
    : std::runtime_error(reason.toStdString()), m_reason(reason)
{}
