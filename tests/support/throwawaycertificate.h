#pragma once

#include <QString>

// Certificates for https tests, made with the openssl command: a small certificate authority
// and a server certificate it signed for IP 127.0.0.1 and DNS localhost, valid for a few
// days. All files are PEM; the keys are not encrypted.
struct ThrowawayCertificate
{
    QString caFile;    // the authority's certificate: what a client trusts
    QString caKeyFile; // the authority's key, which does not belong to certFile
    QString certFile;  // the server certificate
    QString keyFile;   // the server certificate's key
    QString error;     // empty when the files were made

    bool isValid() const { return error.isEmpty(); }
};

// Makes the files in folder, which must exist (a QTemporaryDir, say); error says why not.
ThrowawayCertificate makeThrowawayCertificate(const QString &folder);
