#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::Literals::StringLiterals;

// The converter keeps an incomplete sequence at the end of its input (a high surrogate when
// encoding, a lead byte when decoding) back for more input and would lose it. A final line
// feed, which completes no sequence, forces it out as "?" or U+FFFD and is removed again.

// Because every call ends with that line feed, no state is left over for the next call, and
// one converter per thread serves every call: opening a converter by name costs more than
// converting a short text.

QByteArray toGbk(QStringView text)
{
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    QString terminated = text.toString();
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
    return text;
}

bool survivesGbk(QStringView text)
{
    return fromGbk(toGbk(text)) == text;
}
