/*
 * Reads the sample folder's files in name order, skipping files ending in .md and files that
 * cannot be opened, and splits each into records at GS. It keeps only records whose leader length
 * equals their size, tags each "U" when its directory has a 245 field and "C" otherwise, and can
 * repeat the list to a wanted count.
 */
#include "marcsamples.h"

#include "marc/marcparse.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

bool lengthMatches(const QByteArray &record)
{
    bool ok = false;
    // The leader's first five characters give the record length: "00012" reads as 12, and a
    // non-numeric leader fails through ok.
    const int length = record.left(5).toInt(&ok);
    return ok && length == record.size();
}

QString taggingOf(const QByteArray &record)
{
    for (const MarcDirEntry &entry : parseMarcRecord(record).directory) {
        if (entry.tag == u"245"_s)
            return u"U"_s;
    }
    return u"C"_s;
}

} // namespace

QList<QByteArray> splitRecords(const QByteArray &stream)
{
    QList<QByteArray> records;
    qsizetype start = 0;
    while (start < stream.size()) {
        qsizetype end = stream.indexOf('\x1D', start);
        // The end is taken past the GS, so each record keeps its terminator, and trailing bytes
        // with no GS still form a last record: "ab\x1Dcd" splits into "ab\x1D" and "cd".
        end = end < 0 ? stream.size() : end + 1;
        records.append(stream.mid(start, end - start));
        start = end;
    }
    return records;
}

QList<MarcSample> loadMarcSamples(const QString &folder)
{
    QList<MarcSample> samples;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(u".md"_s))
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &record : splitRecords(file.readAll())) {
            if (lengthMatches(record))
                samples.append({record, taggingOf(record)});
        }
    }
    return samples;
}

QList<MarcSample> repeatSamples(const QList<MarcSample> &samples, qsizetype count)
{
    QList<MarcSample> repeated;
    if (samples.isEmpty())
        return repeated;
    // Whole lists are appended, so the result can pass count by up to samples.size() - 1: 3
    // samples and a count of 100,000 give 100,002 records.
    repeated.reserve(count + samples.size());
    while (repeated.size() < count)
        repeated.append(samples);
    return repeated;
}
