#pragma once

#include "transfererror.h"

#include <QByteArray>

#include <chrono>

// What a failed transfer is called, in words a librarian reads: the kind of failure named in
// Chinese; the server's own text, where there is one, only as a detail after it.

// A transfer that libcurl ended with curlCode (a CURLcode other than CURLE_OK). osErrno is the
// system's error of the connection attempt (CURLINFO_OS_ERRNO) and verifyResult the result of
// the certificate check (CURLINFO_SSL_VERIFYRESULT, an X509_V_ERR number); deadline is the one
// a time-out passed.
TransferError curlFailure(int curlCode, long osErrno, long verifyResult,
                          std::chrono::milliseconds deadline);

// A reply with an HTTP status other than 200, with its body.
TransferError statusFailure(long status, const QByteArray &body);
