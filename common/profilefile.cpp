/*
 * Parses an INI-style profile into an ordered list of sections, each holding its key/value entries
 * in file order, and answers lookups by section and key without regard to case. read loads at most
 * MaxFileBytes from disk and passes them to parse, which walks the text line by line. Blank lines
 * and ';' lines are skipped, a '[' line opens a section, and any other line after the first
 * section becomes an entry. Text is decoded as UTF-8 when the bytes begin with a UTF-8 byte-order
 * mark, and through fromGbk otherwise.
 */
#include "profilefile.h"

#include "gbk.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// A profile value is read into a 256-byte buffer: at most 255 bytes survive.
constexpr qsizetype MaxValueBytes = 255;
// A configuration file is a few hundred bytes; anything past this is damage, not settings.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Also drops a trailing '\r', so a line that ended in "\r\n" loses its carriage return once parse
// splits on '\n'.
QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && (isBlank(text.back()) || text.back() == '\r'))
        text.chop(1);
    return text;
}

// Removes one pair of quotes only when the first and last characters are the same quote; "'abc\""
// is returned unchanged.
QByteArrayView withoutQuotes(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// Cuts a value to the buffer size without leaving half of a double-byte character.
QByteArrayView truncatedValue(QByteArrayView value)
{
    if (value.size() <= MaxValueBytes)
        return value;
    qsizetype end = 0;
    // A byte in 0x81..0xFE is counted as the lead of a two-byte pair. Example: if a pair starts at
    // byte 254, then 254 + 2 > 255, so the loop stops and 254 bytes are kept rather than splitting
    // the pair.
    while (end < MaxValueBytes) {
        const bool lead = static_cast<unsigned char>(value[end]) >= 0x81 &&
                          static_cast<unsigned char>(value[end]) <= 0xFE;
        const qsizetype width = lead ? 2 : 1;
        if (end + width > MaxValueBytes)
            break;
        end += width;
    }
    return value.first(end);
}

} // namespace

ProfileFile ProfileFile::read(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty profile, so every lookup on it answers "".
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.read(MaxFileBytes));
}

ProfileFile ProfileFile::parse(const QByteArray &bytes)
{
    static constexpr QByteArrayView utf8Bom = "\xEF\xBB\xBF";
    const bool utf8 = bytes.startsWith(utf8Bom);
    const auto decode = [utf8](QByteArrayView text) {
        return utf8 ? QString::fromUtf8(text) : fromGbk(text);
    };

    ProfileFile profile;
    QByteArrayView rest(bytes);
    if (utf8)
        rest = rest.sliced(utf8Bom.size());
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = trimmedBlanks(end < 0 ? rest : rest.first(end));
        // When the last line has no '\n', rest becomes empty and the loop ends after this line.
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);

        if (line.isEmpty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const qsizetype close = line.indexOf(']');
            // Without a ']' the name runs to the end of the line, so "[abc" names "abc"; "[]"
            // gives an empty name.
            const QByteArrayView name = line.sliced(1, (close < 0 ? line.size() : close) - 1);
            // A repeated section name appends a second section, but findSection returns the first,
            // so the later one is never reached through value.
            profile.m_sections.append({decode(trimmedBlanks(name)), {}});
            continue;
        }
        if (profile.m_sections.isEmpty())
            continue; // keys before the first section belong to no section
        const qsizetype equals = line.indexOf('=');
        // A line with no '=' becomes a key with an empty value.
        const QByteArrayView key = trimmedBlanks(equals < 0 ? line : line.first(equals));
        const QByteArrayView value =
            equals < 0 ? QByteArrayView() : withoutQuotes(trimmedBlanks(line.sliced(equals + 1)));
        // Truncation counts encoded bytes before decoding, so the 255-byte limit applies to the
        // stored form, not to characters.
        profile.m_sections.last().entries.append({decode(key), decode(truncatedValue(value))});
    }
    return profile;
}

const ProfileFile::Section *ProfileFile::findSection(QStringView name) const
{
    for (const Section &section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

QString ProfileFile::value(QStringView section, QStringView key) const
{
    const Section *found = findSection(section);
    // An empty key matches nothing, even when an entry has an empty key.
    if (!found || key.isEmpty())
        return u""_s;
    for (const Entry &entry : found->entries) {
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    return u""_s;
}

QString ProfileFile::valueText(const QString &value)
{
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                        value.back() == value.front();
    // A value that already starts and ends with the same quote gets another pair of double quotes,
    // so that parse, which strips one pair, gives the inner quotes back.
    return quoted ? u'"' + value + u'"' : value;
}
