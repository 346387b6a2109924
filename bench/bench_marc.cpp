// MARC record parsing and the composed title over the shared sample records repeated to at
// least 100,000 records, beside yaz-marcdump reading the same file to its line format.
// The sample folder is the environment's CARDSYS_MARC_SAMPLES, else MARC_SAMPLES_DIR (the marc
// folder of CARDSYS_TESTDATA); without a sample record it measures nothing and exits 1.

#include "common/text/gbk.h"
#include "marc/marcitem.h"
#include "marc/marcparse.h"
#include "marcsamples.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype RecordCount = 100'000;

QString sampleFolder()
{
    const QString folder = qEnvironmentVariable("CARDSYS_MARC_SAMPLES");
    return folder.isEmpty() ? QStringLiteral(MARC_SAMPLES_DIR) : folder;
}

struct Corpus
{
    QList<MarcSample> records;
    QTemporaryDir dir;
    QString file; // the records one after the other, as yaz-marcdump reads them

    Corpus()
    {
        records = repeatSamples(loadMarcSamples(sampleFolder()), RecordCount);
        file = dir.filePath(u"records.mrc"_s);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            for (const MarcSample &sample : records)
                out.write(sample.bytes);
            // Written back now: the timed reads must not share the disk with the writeback
            // of a file just written (it slowed the first benchmark by a quarter).
            out.flush();
#ifdef Q_OS_UNIX
            ::fsync(out.handle());
#endif
        }
    }
};

const Corpus &corpus()
{
    static const Corpus instance;
    return instance;
}

QString composedTitle(MarcRecord &record, const QString &marcType)
{
    static const MarcContext context;
    record.marc_type = marcType;
    return GetMarcItem(context, record, 0).value_or(QString());
}

void finish(benchmark::State &state, qsizetype records, qint64 bytes)
{
    state.SetItemsProcessed(qint64(state.iterations()) * records);
    state.SetBytesProcessed(qint64(state.iterations()) * bytes);
}

qint64 corpusBytes()
{
    qint64 bytes = 0;
    for (const MarcSample &sample : corpus().records)
        bytes += sample.bytes.size();
    return bytes;
}

// The narrow storage form from the file: read, split at GS, parse, compose the title.
void BM_MarcFileParseTitle(benchmark::State &state)
{
    const Corpus &c = corpus();
    for (auto _ : state) {
        QFile file(c.file);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the record file");
            return;
        }
        const QList<QByteArray> records = splitRecords(file.readAll());
        for (qsizetype i = 0; i < records.size(); ++i) {
            MarcRecord record = parseMarcRecord(records[i]);
            benchmark::DoNotOptimize(composedTitle(record, c.records[i].marcType));
        }
    }
    finish(state, c.records.size(), corpusBytes());
}

// As ReadMarcRecord gets it: the record text from the database, converted to GBK, parsed.
void BM_MarcReadStyleParseTitle(benchmark::State &state)
{
    const Corpus &c = corpus();
    QStringList texts;
    for (const MarcSample &sample : c.records)
        texts.append(fromGbk(sample.bytes));
    for (auto _ : state) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            MarcRecord record = parseMarcRecord(toGbk(texts[i]));
            benchmark::DoNotOptimize(composedTitle(record, c.records[i].marcType));
        }
    }
    finish(state, c.records.size(), corpusBytes());
}

// The wide storage form: Unicode text whose directory counts GBK bytes.
void BM_MarcWideParseTitle(benchmark::State &state)
{
    const Corpus &c = corpus();
    QStringList texts;
    for (const MarcSample &sample : c.records)
        texts.append(fromGbk(sample.bytes));
    for (auto _ : state) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            MarcRecord record = parseWideMarcRecord(texts[i]);
            benchmark::DoNotOptimize(composedTitle(record, c.records[i].marcType));
        }
    }
    finish(state, c.records.size(), corpusBytes());
}

// yaz-marcdump over the same file, line format to /dev/null.
void BM_YazMarcdumpLine(benchmark::State &state)
{
    const Corpus &c = corpus();
    const QByteArray command = "yaz-marcdump -o line '" + c.file.toLocal8Bit() + "' >/dev/null";
    for (auto _ : state) {
        if (std::system(command.constData()) != 0) {
            state.SkipWithError("yaz-marcdump failed (is the yaz package installed?)");
            return;
        }
    }
    finish(state, c.records.size(), corpusBytes());
}

} // namespace

BENCHMARK(BM_MarcFileParseTitle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MarcReadStyleParseTitle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MarcWideParseTitle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_YazMarcdumpLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Timings of an empty corpus would read as a parser that takes no time: refuse to measure.
int main(int argc, char **argv)
{
    if (corpus().records.isEmpty()) {
        QTextStream(stderr) << u"bench_marc: no MARC sample records in \""_s << sampleFolder()
                            << u"\" (set CARDSYS_TESTDATA when configuring, or "_s
                               u"CARDSYS_MARC_SAMPLES, to a folder of ISO 2709 files)"_s
                            << Qt::endl;
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
