#include "profilefile.h"

#include "gbk.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// A configuration file is a few hundred bytes; anything past this is damage, not settings.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmedBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

QStringView withoutQuotes(QStringView value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// Cuts a value to what the buffer holds in GBK without leaving half of a character. A
// character GBK lacks counts as the one byte of its "?", and never less than its UTF-16 units.
QString truncatedValue(QStringView value)
{
    // No character takes more than two bytes per UTF-16 unit: a short value fits as it is.
    if (value.size() * 2 <= ProfileFile::MaxValueBytes)
        return value.toString();
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < value.size()) {
        const qsizetype units = value[end].isHighSurrogate() && end + 1 < value.size() ? 2 : 1;
        const qsizetype width = std::max(units, toGbk(value.sliced(end, units)).size());
        if (bytes + width > ProfileFile::MaxValueBytes)
            break;
        bytes += width;
        end += units;
    }
    return value.first(end).toString();
}

QString decodedWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// The file's text: UTF-8 or UTF-16 in either byte order after its byte-order mark, else GBK.
QString decodedText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodedWith(QStringConverter::Utf16LE, bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodedWith(QStringConverter::Utf16BE, bytes.sliced(2));
    return fromGbk(bytes);
}

// The next line of text, which then starts after it. CR and LF each end a line: CR LF leaves an
// empty line between them, which reads as nothing.
QStringView takeLine(QStringView &text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    const QStringView line = text.first(end);
    text = end < text.size() ? text.sliced(end + 1) : QStringView();
    return line;
}

} // namespace

ProfileFile ProfileFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.read(MaxFileBytes));
}

ProfileFile ProfileFile::parse(const QByteArray &bytes)
{
    ProfileFile profile;
    const QString text = decodedText(bytes);
    QStringView rest(text);
    while (!rest.isEmpty()) {
        const QStringView line = trimmedBlanks(takeLine(rest));
        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            const qsizetype close = line.indexOf(u']');
            const QStringView name = line.sliced(1, (close < 0 ? line.size() : close) - 1);
            profile.m_sections.append({trimmedBlanks(name).toString(), {}});
            continue;
        }
        if (profile.m_sections.isEmpty())
            continue; // keys before the first section belong to no section
        const qsizetype equals = line.indexOf(u'=');
        const QStringView key = trimmedBlanks(equals < 0 ? line : line.first(equals));
        const QStringView value =
            equals < 0 ? QStringView() : withoutQuotes(trimmedBlanks(line.sliced(equals + 1)));
        profile.m_sections.last().entries.append({key.toString(), truncatedValue(value)});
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
    return quoted ? u'"' + value + u'"' : value;
}
