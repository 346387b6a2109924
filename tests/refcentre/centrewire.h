#pragma once

#include "common/text/framing.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The centre's wire format as the client side writes and reads it.

// Percent-encoding of the GBK bytes of text: ASCII letters and digits stay, a blank becomes
// "+", every other byte becomes "%" and two upper-case hexadecimal digits.
QByteArray encodeGbkComponent(const QString &text);

// "/general/<script>.php?strChr=" and the encoded record of fields closed by GS.
QByteArray scriptTarget(const QString &script, const QStringList &fields);

// The fields of a reply body: read as GBK, trimmed, cut at the first GS, split at US.
QStringList replyFields(const QByteArray &body);
// The entries of a look-up reply: what follows its two header fields, split at RS and US.
QList<QStringList> lookupEntries(const QByteArray &body);

// Request records with the field layout the centre expects.
QStringList lendFields(const QString &item, const QString &card, const QString &library);
QStringList returnFields(const QString &item, const QString &card, const QString &library,
                         const QString &lendDate);
QStringList clearFields(const QString &item, const QString &card, const QString &library);
QStringList readerFields(const QString &card, const QString &name);
