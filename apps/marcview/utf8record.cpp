#include "utf8record.h"

#include "marc/marcparse.h"

#include <algorithm>

namespace {

// The text of a field from its directory entry, up to its own terminator or the record's: the
// separators are single bytes that no other UTF-8 character contains.
QString fieldText(const QByteArray &dataArea, const MarcDirEntry &entry)
{
    if (entry.length < 2)
        return {};
    const QByteArray bytes = dataArea.mid(entry.start, entry.length - 1);
    const auto end = std::find_if(bytes.cbegin(), bytes.cend(), [](char c) {
        return c == MarcFieldEnd.toLatin1() || c == MarcRecordEnd.toLatin1();
    });
    return QString::fromUtf8(bytes.first(end - bytes.cbegin()));
}

} // namespace

MarcRecord parseUtf8MarcRecord(const QByteArray &bytes)
{
    // Leader and directory are ASCII, so the narrow reading finds them at their byte offsets.
    const MarcRecord byBytes = parseMarcRecord(bytes);
    const QByteArray &dataArea = std::get<QByteArray>(byBytes.dataArea);
    MarcRecord record;
    record.leader = byBytes.leader;
    QString text;
    qint32 start = 0;
    for (const MarcDirEntry &entry : byBytes.directory) {
        const QString field = fieldText(dataArea, entry) + MarcFieldEnd;
        const qint32 length = GbkText(field).byteCount();
        record.directory.append({entry.tag, start, length});
        text += field;
        start += length;
    }
    record.dataArea = GbkText(text);
    return record;
}
