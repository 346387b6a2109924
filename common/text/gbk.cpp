#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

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

// The converter over a whole text, for what the table below does not hold.
QByteArray convertedToGbk(QStringView text)
{
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    QString terminated = text.toString();
    terminated.replace(QChar(UndefinedByteStandIn), u'?');
    terminated.append(u'\n');
    QByteArray bytes = encoder.encode(terminated);
    bytes.chop(1);
    return bytes;
}

// GBK has no shift states, so a text's bytes are its characters' bytes one after another. The
// bytes of each BMP character (none, one or two) are asked of the converter once per thread
// and kept; surrogates, rare in catalogue text, go to the converter every time.
struct GbkCode
{
    qint8 size = -1; // -1: not asked yet
    char bytes[2] = {};
};

using GbkTable = std::array<GbkCode, 0x10000>;

GbkTable &gbkTable()
{
    thread_local const std::unique_ptr<GbkTable> table = std::make_unique<GbkTable>();
    return *table;
}

const GbkCode &bmpCode(GbkTable &table, char16_t unit)
{
    GbkCode &code = table[unit];
    if (code.size < 0) {
        const QByteArray bytes = convertedToGbk(QStringView(&unit, 1));
        code.size = qint8(std::min<qsizetype>(bytes.size(), 2));
        std::copy_n(bytes.constData(), code.size, code.bytes);
    }
    return code;
}

// Walks the text a character at a time (a surrogate pair is one), giving each character's
// first unit, its number of units and its GBK bytes.
template <typename Visit>
void forEachCharacter(QStringView text, Visit visit)
{
    GbkTable &table = gbkTable();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            const char byte = char(unit);
            visit(i, 1, &byte, 1);
        } else if (QChar::isSurrogate(unit)) {
            // A pair or a lone surrogate gives at most 2 bytes ("?" or nothing in GBK).
            const qsizetype units =
                QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()
                    ? 2
                    : 1;
            const QByteArray converted = convertedToGbk(text.mid(i, units));
            visit(i, units, converted.constData(), std::min<qsizetype>(converted.size(), 2));
            i += units - 1;
        } else {
            const GbkCode &code = bmpCode(table, unit);
            visit(i, 1, code.bytes, code.size);
        }
    }
}

// The converter over whole bytes, for what the pair table below does not hold.
QString convertedFromGbk(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    QByteArray terminated(bytes.data(), bytes.size());
    terminated.append('\n');
    QString text = decoder.decode(terminated);
    text.chop(1);
    text.replace(QChar(UndefinedByteStandIn), QChar::ReplacementCharacter);
    return text;
}

// The character of each two-byte GBK code (lead 0x81 to 0xFE, trail 0x40 to 0xFE but 0x7F),
// asked of the converter once per thread. A code the converter does not read as exactly one
// character on its own (an unassigned code whose trail byte it gives back as ASCII, say) is
// left to the converter, with the rest of the text it stands in.
constexpr char16_t NotAsked = 0x0000; // a two-byte code never decodes to NUL
constexpr char16_t ToConverter = 0x0001;
constexpr int TrailCount = 0xFF - 0x40;
using GbkPairTable = std::array<char16_t, 126 * TrailCount>;

char16_t pairCharacter(uchar lead, uchar trail)
{
    thread_local const std::unique_ptr<GbkPairTable> table = [] {
        auto fresh = std::make_unique<GbkPairTable>();
        fresh->fill(NotAsked);
        return fresh;
    }();
    char16_t &character = (*table)[(lead - 0x81) * TrailCount + (trail - 0x40)];
    if (character == NotAsked) {
        const char pair[2] = {char(lead), char(trail)};
        const QString decoded = convertedFromGbk(QByteArrayView(pair, 2));
        character = decoded.size() == 1 && decoded[0].unicode() > ToConverter ? decoded[0].unicode()
                                                                              : ToConverter;
    }
    return character;
}

// GBK has no shift states: text made of ASCII bytes and two-byte codes is its codes'
// characters one after another. Nothing when any byte or code is left to the converter.
std::optional<QString> fromGbkPairs(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80) {
            *out++ = lead;
            continue;
        }
        const uchar trail = i + 1 < bytes.size() ? uchar(bytes[i + 1]) : 0;
        if (lead == 0x80 || lead == 0xFF || trail < 0x40 || trail == 0x7F || trail == 0xFF)
            return std::nullopt;
        const char16_t character = pairCharacter(lead, trail);
        if (character == ToConverter)
            return std::nullopt;
        *out++ = character;
        ++i;
    }
    text.truncate(out - reinterpret_cast<const char16_t *>(text.constData()));
    return text;
}

} // namespace

QByteArray toGbk(QStringView text)
{
    if (isAscii(text))
        return text.toLatin1();
    QByteArray bytes(2 * text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    forEachCharacter(text, [&out](qsizetype, qsizetype, const char *gbk, qsizetype size) {
        out = std::copy_n(gbk, size, out);
    });
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QList<qint32> gbkByteStarts(QStringView text)
{
    QList<qint32> starts(text.size() + 1);
    qint32 *start = starts.data();
    qint32 offset = 0;
    forEachCharacter(text, [&](qsizetype first, qsizetype units, const char *, qsizetype size) {
        std::fill_n(start + first, units, offset);
        offset += qint32(size);
    });
    start[text.size()] = offset;
    return starts;
}

QString fromGbk(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (std::optional<QString> text = fromGbkPairs(bytes))
        return *std::move(text);
    return convertedFromGbk(bytes);
}

bool survivesGbk(QStringView text)
{
    return fromGbk(toGbk(text)) == text;
}
