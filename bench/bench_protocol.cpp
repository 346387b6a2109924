// The centre protocol's text work per MB: percent-encoding a payload, and reading a look-up
// reply (the answer cut at GS, the entries split and filtered).

#include "centre/centrecontext.h"
#include "centre/lookups.h"
#include "centre/urlencode.h"
#include "common/text/gbk.h"
#include "sync/centretable.h"

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype MiB = 1 << 20;

// About 1 MiB of GBK payload: a registration-like record of Chinese and ASCII fields.
QString payloadText()
{
    const QStringList fields{
        u"200100000001"_s, u"胡秀洋"_s,         u"女"_s,
        u"2010-05-04"_s,   u"临江市第一中学"_s, u"临江市蓬江区港口路43号30栋2401室"_s,
        u"13557934041"_s,  u"a b/c&d=e"_s};
    const QString record = fields.join(US) + GS;
    QString text;
    while (toGbk(text).size() < MiB)
        text += record;
    return text;
}

// About 1 MiB of look-up reply: entries of 15 fields, every other one of this library.
QString replyText()
{
    QString text = u"0"_s + US + u"200100000001"_s + US;
    for (int i = 0; toGbk(text).size() < MiB; i += 100) {
        for (int j = 0; j < 100; ++j) {
            QStringList fields(15, u"字段"_s);
            fields[0] = u"0000"_s + QString::number(i + j);
            fields[2] = (j % 2 == 0) ? u"10001"_s : u"10002"_s;
            fields[10] = u"2026-01-01 10:00:00"_s;
            text += fields.join(US) + RS;
        }
    }
    return text + GS;
}

void BM_UrlEncode(benchmark::State &state)
{
    const QString text = payloadText();
    for (auto _ : state)
        benchmark::DoNotOptimize(UrlEncode(text));
    state.SetBytesProcessed(qint64(state.iterations()) * toGbk(text).size());
}

void BM_SplitCentreReply(benchmark::State &state)
{
    const QString reply = replyText();
    const QString counted = u"99999"_s + reply.mid(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(splitCentreReply(counted, 15, u"10001"_s));
    state.SetBytesProcessed(qint64(state.iterations()) * toGbk(reply).size());
}

void BM_GeneralInfoAnswer(benchmark::State &state)
{
    const QString reply = u"99999"_s + replyText().mid(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(generalInfoAnswer(reply));
    state.SetBytesProcessed(qint64(state.iterations()) * toGbk(reply).size());
}

void BM_FromGbkReply(benchmark::State &state)
{
    const QByteArray bytes = toGbk(replyText());
    for (auto _ : state)
        benchmark::DoNotOptimize(fromGbk(bytes));
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

} // namespace

BENCHMARK(BM_UrlEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitCentreReply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralInfoAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromGbkReply)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
