// The ISO 2709 file splitter of marcview on arbitrary files: the records are the file's bytes
// in order, less only the line breaks before each record and a blank tail.

#include "apps/marcview/isorecords.h"
#include "fuzzcheck.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr char RecordEnd = 0x1D;

qsizetype skipLineBreaks(QByteArrayView bytes, qsizetype at)
{
    while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    return at;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> records = splitIsoRecords(bytes);

    check(records.size() <= bytes.count(RecordEnd) + 1);
    qsizetype at = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QByteArray &record = records[i];
        check(!record.isEmpty());
        // Only the last record may lack its terminator, and then it holds more than blanks.
        check(record.indexOf(RecordEnd) == (record.endsWith(RecordEnd) ? record.size() - 1 : -1));
        if (!record.endsWith(RecordEnd))
            check(i == records.size() - 1 && !record.trimmed().isEmpty());
        at = skipLineBreaks(bytes, at);
        check(QByteArrayView(bytes).sliced(at).startsWith(record));
        at += record.size();
    }
    check(bytes.mid(at).trimmed().isEmpty());
    return 0;
}
