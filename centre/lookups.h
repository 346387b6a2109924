#pragma once

#include "centrecontext.h"

#include <QString>

#include <functional>

// The reader's loans held at the centre (mode 1: open loans, mode 2: returned loans): the
// reply record, count field included; "" when the channel is busy, the reply is empty or its
// first field is "-1". Throws TransferError. meanwhile runs while the request is out.
QString GetGeneralInfo(CentreContext &centre, const QString &strSearch, qint16 strSearchMode,
                       const std::function<void()> &meanwhile = {});

// Whether the centre knows a card (strIN "CERT_ID"): the reply after its first two fields;
// "" when the centre does not know it, the channel is busy or the first field is "-1".
// Throws TransferError.
QString GetGeneral(CentreContext &centre, const QString &strSearch, const QString &strIN);

// What the two look-ups make of a reply body.
QString generalInfoAnswer(const QString &reply);
QString generalAnswer(const QString &reply);
