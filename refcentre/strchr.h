#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The bytes of a percent-encoded query component: "%" and two hexadecimal digits (either
// case) give one byte, "+" gives a blank, every other byte stands for itself. Nothing when a
// "%" is not followed by two hexadecimal digits.
std::optional<QByteArray> percentDecode(QByteArrayView encoded);

// The payload of a request: the first strChr parameter of the raw request target,
// percent-decoded and read as GBK.
struct StrChr
{
    QString payload;
    QString error; // why there is no payload; empty when there is one
};

StrChr readStrChr(QByteArrayView target);
