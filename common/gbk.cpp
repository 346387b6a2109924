#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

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

namespace {

// ASCII is the same in GBK: such text needs no converter (most keys, dates and MARC structure).
bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) < 0x80; });
}

} // namespace

QByteArray toGbk(QStringView text)
{
    if (isAscii(text))
        return text.toLatin1();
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
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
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
