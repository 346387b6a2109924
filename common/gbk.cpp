#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::Literals::StringLiterals;

// The converter keeps an incomplete sequence at the end of its input (a high surrogate when
// encoding, a lead byte when decoding) back for more input and would lose it. A final line
// feed, which completes no sequence, forces it out as "?" or U+FFFD and is removed again.

// The converter reads byte 0xFF, which GBK leaves undefined, as U+F8F5 and writes U+F8F5 back
// as 0xFF. Neither is GBK (other readers of our files stop on it): both sides treat it as a
// byte or character GBK lacks.
constexpr char16_t UndefinedByteStandIn = 0xF8F5;

// Because every call ends with that line feed, no state is left over for the next call, and
// one converter per thread serves every call: opening a converter by name costs more than
// converting a short text.

QByteArray toGbk(QStringView text)
{
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    QString terminated = text.toString();
    terminated.replace(QChar(UndefinedByteStandIn), u'?');
    terminated.append(u'\n');
    QByteArray bytes = encoder.encode(terminated);
    bytes.chop(1);
    return bytes;
}

QString fromGbk(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    QByteArray terminated(bytes.data(), bytes.size());
    terminated.append('\n');
    QString text = decoder.decode(terminated);
    text.chop(1);
    text.replace(QChar(UndefinedByteStandIn), QChar::ReplacementCharacter);
    return text;
}

bool survivesGbk(QStringView text)
{
    return fromGbk(toGbk(text)) == text;
}
