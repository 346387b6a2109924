// benchfloor: the floor of a run, the same centre requests sent one after the other through
// the same transfer channel, with no database, MARC or log work between them.
//   benchfloor --centre URL FILE...
// Each FILE is what refcentre's GET /control/requests returned for a run; the files are
// replayed in order and timed one by one (URLs are built before the clock starts).

#include "centre/centrerequest.h"
#include "centre/transfererror.h"
#include "centre/urlencode.h"
#include "processstats.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The request URLs of one recorded run; nothing when the file cannot be read.
std::optional<QStringList> recordedUrls(const QString &path, const QString &centre)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    QStringList urls;
    for (const QJsonValue request : document.object().value(u"requests"_s).toArray()) {
        const QJsonObject object = request.toObject();
        QStringList fields;
        for (const QJsonValue field : object.value(u"fields"_s).toArray())
            fields.append(field.toString());
        urls.append(centre + u"/general/"_s + object.value(u"script"_s).toString() +
                    u".php?strChr="_s + UrlEncode(centreRecord(fields)));
    }
    return urls;
}

// Sends every URL; returns the number that got no reply.
int replay(TransferChannel &channel, const QStringList &urls)
{
    int failed = 0;
    for (const QString &url : urls) {
        try {
            channel.OpenURL(url);
        } catch (const TransferError &) {
            ++failed;
        }
    }
    return failed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption centre(u"centre"_s, u"The centre address."_s, u"URL"_s);
    parser.addOption(centre);
    parser.addPositionalArgument(u"FILE"_s, u"Recorded requests (JSON)."_s, u"FILE..."_s);
    parser.addHelpOption();
    parser.process(app);

    TransferChannel channel;
    int index = 0;
    for (const QString &path : parser.positionalArguments()) {
        const std::optional<QStringList> urls = recordedUrls(path, parser.value(centre));
        if (!urls) {
            QTextStream(stderr) << u"benchfloor: cannot read "_s << path << Qt::endl;
            return 1;
        }
        const ProcessStats before = ProcessStats::now();
        QElapsedTimer timer;
        timer.start();
        const int failed = replay(channel, *urls);
        const qint64 elapsedMs = timer.elapsed();
        const ProcessStats after = ProcessStats::now();
        const QString prefix = u"floor"_s + QString::number(++index) + u'_';
        printFigure(prefix + u"requests"_s, qint64(urls->size()));
        printFigure(prefix + u"no_reply"_s, qint64(failed));
        printFigure(prefix + u"elapsed_ms"_s, elapsedMs);
        printFigure(prefix + u"cpu_s"_s, after.cpuSeconds - before.cpuSeconds);
        printFigure(prefix + u"peak_rss_kib"_s, after.peakRssKiB);
    }
    return 0;
}
