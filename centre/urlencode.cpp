/*
 * Percent-encodes text the centre's way: the GBK bytes of the text, with letters and digits kept,
 * a blank as "+" and each other byte as "%XX"; "a b-" gives "a+b%2D", and a two-byte character
 * becomes six characters.
 */
#include "urlencode.h"

#include "common/text/gbk.h"

QString UrlEncode(const QString &urlText)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = toGbk(urlText);
    QByteArray encoded;
    // Three output characters per byte is the largest any byte needs, so the buffer never grows.
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            encoded.append(char(b));
        } else if (b == ' ') {
            encoded.append('+');
        } else {
            encoded.append('%');
            encoded.append(hex[b >> 4]);
            encoded.append(hex[b & 0x0F]);
        }
    }
    return QString::fromLatin1(encoded);
}
