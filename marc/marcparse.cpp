/*
 * Parses ISO 2709 record text into a MarcRecord, in narrow (GBK bytes) or wide (Unicode) form.
 * Both forms append a missing GS and take the leader. From the leader they derive the base address
 * and field count, read that many 12-character directory entries, and keep the text from the base
 * address as the data area. Any failure returns the record built so far, without a directory.
 */
#include "marcparse.h"

#include "common/text/gbk.h"
#include "textfields.h"

#include <cmath>
#include <optional>

namespace {

constexpr qint32 LeaderSize = 24;
constexpr qint32 EntrySize = 12;

// The value of a run of decimal digits; nothing for an empty run or any other character.
std::optional<qint32> digitsValue(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint32 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// (base - 25) / 12 rounded to the nearest integer, ties to even: the number of 12-character
// entries between the leader and the directory's terminator.
qint32 fieldCountFromBase(qint32 base)
{
    // Example: base 121 gives 96 / 12 = 8 entries. Base 127 gives 8.5, which rounds to 8.
    return qint32(std::nearbyint(double(base - (LeaderSize + 1)) / EntrySize));
}

// The base address from leader positions 13 to 17; nothing when they are not digits.
std::optional<qint32> baseAddress(const QString &leader)
{
    return digitsValue(QStringView(leader).mid(12, 5));
}

std::optional<QList<MarcDirEntry>> parseDirectory(const QString &text, qint32 count)
{
    QList<MarcDirEntry> entries;
    entries.reserve(count);
    for (qint32 k = 0; k < count; ++k) {
        // Entry k spans characters k*12 to k*12+11: tag 0-2, length 3-6, start 7-11.
        const QStringView entry = QStringView(text).mid(qsizetype(k) * EntrySize, EntrySize);
        // A directory shorter than count entries fails the whole record; no partial directory is
        // kept.
        if (entry.size() < EntrySize)
            return std::nullopt;
        const std::optional<qint32> length = digitsValue(entry.mid(3, 4));
        const std::optional<qint32> start = digitsValue(entry.mid(7, 5));
        if (!length || !start)
            return std::nullopt;
        entries.append({MarcTag(entry), *start, *length});
    }
    return entries;
}

// Where the directory and data area lie, once the leader is known.
struct Layout
{
    qint32 base = 0;
    qint32 fieldCount = 0;
};

std::optional<Layout> layoutOf(const QString &leader)
{
    const std::optional<qint32> base = baseAddress(leader);
    if (!base)
        return std::nullopt;
    const qint32 count = fieldCountFromBase(*base);
    // A base below 19 rounds to a negative count and fails; bases 19 to 31 give 0 fields.
    if (count < 0)
        return std::nullopt;
    return Layout{*base, count};
}

} // namespace

MarcRecord parseMarcRecord(const QByteArray &gbkBytes)
{
    QByteArray text = gbkBytes;
    if (!text.endsWith(MarcRecordEnd.toLatin1()))
        text.append(MarcRecordEnd.toLatin1());
    MarcRecord record;
    // For an empty input only the appended GS is left, so nothing is parsed.
    if (text.size() == 1)
        return record;
    record.leader = fixedText(fromGbk(text.left(LeaderSize)), LeaderSize);
    const std::optional<Layout> layout = layoutOf(record.leader);
    if (!layout)
        return record;
    const QString directoryText =
        fromGbk(text.mid(LeaderSize, qsizetype(layout->fieldCount) * EntrySize));
    std::optional<QList<MarcDirEntry>> directory =
        parseDirectory(directoryText, layout->fieldCount);
    if (!directory)
        return record;
    record.directory = std::move(*directory);
    // Offsets in the data area are 0-based from the base address, matching the directory's start
    // values.
    record.dataArea = text.mid(layout->base);
    return record;
}

MarcRecord parseWideMarcRecord(const QString &text)
{
    QString terminated = text;
    if (!terminated.endsWith(MarcRecordEnd))
        terminated.append(MarcRecordEnd);
    MarcRecord record;
    if (terminated.size() == 1)
        return record;
    record.leader = fixedText(terminated.left(LeaderSize), LeaderSize);
    const std::optional<Layout> layout = layoutOf(record.leader);
    if (!layout)
        return record;
    const GbkText whole(terminated);
    // midBytes is 1-based, so the directory begins at byte 25, just after the 24-byte leader.
    std::optional<QList<MarcDirEntry>> directory = parseDirectory(
        whole.midBytes(LeaderSize + 1, layout->fieldCount * EntrySize), layout->fieldCount);
    if (!directory)
        return record;
    record.directory = std::move(*directory);
    // tailBytes keeps the byte map, so fieldText can later cut fields by byte offsets from the
    // base; base + 1 turns the 0-based address into a 1-based position.
    record.dataArea = whole.tailBytes(layout->base + 1);
    return record;
}
