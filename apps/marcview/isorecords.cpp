/*
 * Splits a byte buffer into ISO 2709 records at each record terminator, skipping CR and LF bytes
 * between records. A trailing piece with no terminator is kept only if it is not blank.
 */
#include "isorecords.h"

namespace {

// The record terminator; each record returned keeps it as its last byte.
constexpr char RecordEnd = 0x1D;

qsizetype skipLineBreaks(const QByteArray &bytes, qsizetype at)
{
    // Skips only CR and LF, so any other byte starts the next record.
    while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    return at;
}

} // namespace

QList<QByteArray> splitIsoRecords(const QByteArray &bytes)
{
    QList<QByteArray> records;
    // Leading line breaks are skipped, so a file that starts with a blank line does not yield an
    // empty record.
    qsizetype at = skipLineBreaks(bytes, 0);
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf(RecordEnd, at);
        // With no terminator left, the remainder becomes a record unless trimming ASCII white
        // space leaves nothing.
        if (end < 0) {
            const QByteArray rest = bytes.mid(at);
            if (!rest.trimmed().isEmpty())
                records.append(rest);
            break;
        }
        // The length includes the terminator. For example, "AB", GS, CR, LF, "CD" gives "AB" plus
        // GS, then the search resumes at the C and gives "CD".
        records.append(bytes.mid(at, end + 1 - at));
        at = skipLineBreaks(bytes, end + 1);
    }
    return records;
}
