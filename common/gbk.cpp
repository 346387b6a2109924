#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::Literals::StringLiterals;

// The converter keeps an incomplete sequence at the end of its input (a high surrogate when
// encoding, a lead byte when decoding) back for more input and would lose it. A final line
// feed, which completes no sequence, forces it out as "?" or U+FFFD and is removed again.

QByteArray toGbk(QStringView text)
{
    QString terminated = text.toString();
    terminated.append(u'\n');
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(terminated);
    bytes.chop(1);
    return bytes;
}

QString fromGbk(QByteArrayView bytes)
{
    QByteArray terminated(bytes.data(), bytes.size());
    terminated.append('\n');
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    QString text = decoder.decode(terminated);
    text.chop(1);
    return text;
}
