/*
 * Extracts the strChr payload from a raw request target. rawStrChr splits the query on '&',
 * decodes each name and returns the first match's still-encoded value. percentDecode turns that
 * value into bytes, and readStrChr reads them as GBK. A missing parameter, a bad escape or
 * undecodable bytes each give a Chinese message in StrChr.error and no payload.
 */
#include "strchr.h"

#include "common/text/gbk.h"

using namespace Qt::Literals::StringLiterals;

namespace {

int hexValue(char c)
{
    // -1 marks a byte that is not a hex digit, which percentDecode treats as a broken escape.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The raw value of the first strChr parameter of the query; nothing when there is none.
std::optional<QByteArrayView> rawStrChr(QByteArrayView target)
{
    const qsizetype question = target.indexOf('?');
    if (question < 0)
        return std::nullopt;
    // Without a '?' there is no query and so no parameter; empty pieces from "&&" simply never
    // match.
    QByteArrayView query = target.sliced(question + 1);
    while (!query.isEmpty()) {
        const qsizetype amp = query.indexOf('&');
        const QByteArrayView part = amp < 0 ? query : query.first(amp);
        query = amp < 0 ? QByteArrayView() : query.sliced(amp + 1);
        const qsizetype equals = part.indexOf('=');
        const QByteArrayView name = equals < 0 ? part : part.first(equals);
        // Names are decoded before comparing, so an encoded name still matches, and one that fails
        // to decode never does. A bare "strChr" with no '=' counts as present with an empty value.
        if (percentDecode(name) == QByteArrayView("strChr"))
            return equals < 0 ? QByteArrayView("") : part.sliced(equals + 1);
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> percentDecode(QByteArrayView encoded)
{
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            bytes.append(' ');
        } else if (c != '%') {
            bytes.append(c);
        } else {
            // Bounds are checked before reading, so a trailing "%" or "%4" gives nothing instead
            // of reading past the end.
            const int high = i + 1 < encoded.size() ? hexValue(encoded[i + 1]) : -1;
            const int low = i + 2 < encoded.size() ? hexValue(encoded[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.append(char(high * 16 + low));
            // Skips the two digits; the loop's ++i passes the last one. Example: "a%20b" gives "a
            // b".
            i += 2;
        }
    }
    return bytes;
}

StrChr readStrChr(QByteArrayView target)
{
    const std::optional<QByteArrayView> raw = rawStrChr(target);
    if (!raw)
        return {{}, u"缺少参数 strChr"_s};
    const std::optional<QByteArray> bytes = percentDecode(*raw);
    if (!bytes)
        return {{}, u"参数 strChr 的百分号编码无效"_s};
    // GBK has no U+FFFD of its own: the decoder puts it only where bytes form no character.
    QString payload = fromGbk(*bytes);
    if (payload.contains(QChar::ReplacementCharacter))
        return {{}, u"参数 strChr 含有无效的 GBK 字节"_s};
    return {payload, {}};
}
