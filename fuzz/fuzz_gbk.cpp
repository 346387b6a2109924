// The GBK codec: decoding any bytes, encoding any UTF-16 text, and the round trips between.

#include "common/text/gbk.h"
#include "fuzzcheck.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr QChar Replacement(0xFFFD);

// The default-ignorable code points that the converter skips when GBK lacks them.
bool skippable(char32_t c)
{
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 ||
           (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
           (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// The UTF-16 units that must give at least one byte each.
qsizetype visibleUnits(const QString &text)
{
    qsizetype units = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (!skippable(c))
            units += 1;
        i += pair ? 1 : 0;
    }
    return units;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));

    // Decoding: nothing is dropped, so some text comes out of any bytes, never more
    // characters than bytes; text without replacement characters encodes back to itself.
    const QString text = fromGbk(bytes);
    check(text.isEmpty() == bytes.isEmpty());
    check(text.size() <= bytes.size());
    if (!text.contains(Replacement))
        check(fromGbk(toGbk(text)) == text);

    // Encoding: every UTF-16 unit gives at most two bytes ("?" for what GBK lacks), and every
    // character but the skipped invisible ones at least one.
    const QString utf16(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    const QByteArray encoded = toGbk(utf16);
    check(encoded.size() <= 2 * utf16.size());
    check(encoded.size() >= visibleUnits(utf16));
    const QString decoded = fromGbk(encoded);
    check(!decoded.contains(Replacement) || utf16.contains(Replacement));
    return 0;
}
