// benchfloor: the floor of a run, the same centre requests sent one after the other through
// the same transfer channel, with no database, MARC or log work between them.
//   benchfloor --centre URL [--changes-keep-alive] [--ca-file PEM] FILE...
//   benchfloor --centre URL --curl-config OUT FILE...
// Each FILE is what refcentre's GET /control/requests returned for a run; the files are
// replayed in order and timed one by one (URLs are built before the clock starts). Each
// request goes out as the run sends it: look-ups on the kept-alive connection, changes on a
// fresh connection each. With --curl-config nothing is sent: the URLs of all the files are
// written, in order, as a config file for `curl -K OUT`.

#include "centre/centrerequest.h"
#include "centre/transfererror.h"
#include "centre/urlencode.h"
#include "processstats.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using Kind = TransferChannel::Request;

namespace {

struct RecordedRequest
{
    QString url;
    Kind kind = Kind::Lookup;
};

// How the run sends each script's requests.
std::optional<Kind> kindOf(const QString &script)
{
    static const QHash<QString, Kind> kinds{
        {u"certsearch"_s, Kind::Lookup}, {u"redrsearch"_s, Kind::Lookup},
        {u"force_lend"_s, Kind::Change}, {u"force_ret"_s, Kind::Change},
        {u"del_ret"_s, Kind::Change},    {u"certregist"_s, Kind::Change},
    };
    const auto found = kinds.constFind(script);
    return found == kinds.cend() ? std::nullopt : std::optional(*found);
}

// The requests of one recorded run; nothing (and why in `error`) when the file cannot be read
// or names a script the run does not send.
std::optional<QList<RecordedRequest>> recordedRequests(const QString &path, const QString &centre,
                                                       QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        error = u"not a JSON object"_s;
        return std::nullopt;
    }
    QList<RecordedRequest> requests;
    for (const QJsonValue request : document.object().value(u"requests"_s).toArray()) {
        const QJsonObject object = request.toObject();
        const QString script = object.value(u"script"_s).toString();
        const std::optional<Kind> kind = kindOf(script);
        if (!kind) {
            error = u"unknown script "_s + script;
            return std::nullopt;
        }
        QStringList fields;
        for (const QJsonValue field : object.value(u"fields"_s).toArray())
            fields.append(field.toString());
        const QString payload = UrlEncode(centreRecord(fields));
        requests.append({centre + u"/general/"_s + script + u".php?strChr="_s + payload, *kind});
    }
    return requests;
}

// Sends every request; returns the number that got no reply.
int replay(TransferChannel &channel, const QList<RecordedRequest> &requests, bool changesKeptAlive)
{
    int failed = 0;
    for (const RecordedRequest &request : requests) {
        try {
            channel.OpenURL(request.url, changesKeptAlive ? Kind::Lookup : request.kind);
        } catch (const TransferError &) {
            ++failed;
        }
    }
    return failed;
}

// A value in double quotes as curl's config file reads it.
QString curlQuoted(const QString &value)
{
    QString quoted = value;
    quoted.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
    return u'"' + quoted + u'"';
}

// One `url` line per request, each with its own output to the null device; globbing off, so that
// brackets and braces in a payload travel as they are.
bool writeCurlConfig(const QString &path, const QList<RecordedRequest> &requests)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << u"globoff\n"_s;
    for (const RecordedRequest &request : requests)
        out << u"url = "_s << curlQuoted(request.url) << u"\noutput = "_s
            << curlQuoted(QProcess::nullDevice()) << u'\n';
    out.flush();
    return file.error() == QFileDevice::NoError;
}

void printReplay(int index, const QList<RecordedRequest> &requests, int failed, qint64 elapsedMs,
                 const ProcessStats &before, const ProcessStats &after)
{
    const QString prefix = u"floor"_s + QString::number(index) + u'_';
    const auto changes =
        std::count_if(requests.cbegin(), requests.cend(),
                      [](const RecordedRequest &r) { return r.kind == Kind::Change; });
    printFigure(prefix + u"requests"_s, qint64(requests.size()));
    printFigure(prefix + u"changes"_s, qint64(changes));
    printFigure(prefix + u"no_reply"_s, qint64(failed));
    printFigure(prefix + u"elapsed_ms"_s, elapsedMs);
    printFigure(prefix + u"cpu_s"_s, after.cpuSeconds - before.cpuSeconds);
    printFigure(prefix + u"peak_rss_kib"_s, after.peakRssKiB);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption centre(u"centre"_s, u"The centre address."_s, u"URL"_s);
    const QCommandLineOption changesKeptAlive(
        u"changes-keep-alive"_s,
        u"Send the change requests on the kept-alive connection too, only to measure what a "
        u"fresh connection per change costs. The run never does this: a change resent silently "
        u"on a dead kept-alive connection could be applied twice."_s);
    const QCommandLineOption curlConfig(
        u"curl-config"_s,
        u"Send nothing; write the URLs of all FILEs, in order, as a curl config file for "
        u"`curl -K OUT` (one kept-alive connection, replies to /dev/null)."_s,
        u"OUT"_s);
    const QCommandLineOption caFile(
        u"ca-file"_s, u"Certificate authorities for an https centre, as CAFILE."_s, u"PEM"_s);
    parser.addOptions({centre, changesKeptAlive, curlConfig, caFile});
    parser.addPositionalArgument(u"FILE"_s, u"Recorded requests (JSON)."_s, u"FILE..."_s);
    parser.addHelpOption();
    parser.process(app);

    QList<QList<RecordedRequest>> runs;
    for (const QString &path : parser.positionalArguments()) {
        QString error;
        const std::optional<QList<RecordedRequest>> requests =
            recordedRequests(path, parser.value(centre), error);
        if (!requests) {
            QTextStream(stderr) << u"benchfloor: cannot read "_s << path << u": "_s << error
                                << Qt::endl;
            return 1;
        }
        runs.append(*requests);
    }

    if (parser.isSet(curlConfig)) {
        QList<RecordedRequest> all;
        for (const QList<RecordedRequest> &requests : std::as_const(runs))
            all.append(requests);
        if (!writeCurlConfig(parser.value(curlConfig), all)) {
            QTextStream(stderr) << u"benchfloor: cannot write "_s << parser.value(curlConfig)
                                << Qt::endl;
            return 1;
        }
        printFigure(u"curl_config_urls"_s, qint64(all.size()));
        return 0;
    }

    TransferChannel channel;
    channel.setCaFile(parser.value(caFile));
    int index = 0;
    for (const QList<RecordedRequest> &requests : std::as_const(runs)) {
        const ProcessStats before = ProcessStats::now();
        QElapsedTimer timer;
        timer.start();
        const int failed = replay(channel, requests, parser.isSet(changesKeptAlive));
        const qint64 elapsedMs = timer.elapsed();
        printReplay(++index, requests, failed, elapsedMs, before, ProcessStats::now());
    }
    return 0;
}
