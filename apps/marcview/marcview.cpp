/*
 * Runs marcview. It parses the options into ViewOptions, reads each file whole, splits it into ISO
 * 2709 records and prints one tab-separated line per record: a running number, the composed title
 * and each requested field list. Records are decoded as GBK or UTF-8 according to --encoding and
 * tagged with a type according to --type. A file that cannot be read is reported on stderr and
 * skipped, which makes the exit status 1; bad options give 2 and help gives 0.
 */
#include "marcview.h"

#include "isorecords.h"
#include "marc/marccontext.h"
#include "marc/marcfield.h"
#include "marc/marcitem.h"
#include "marc/marcparse.h"
#include "utf8record.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

struct ViewOptions
{
    // Only 0 or 1 once optionError has passed.
    qint16 marcType = 0;
    bool utf8 = false;
    QStringList fieldSpecs;
    QStringList files;
};

const QString Usage =
    u"usage: marcview [--type N] [--encoding gbk|utf-8] [--field FIELDS]... FILE..."_s;

// What is wrong with the option values, or "".
QString optionError(const QString &type, const QString &encoding, bool noFiles)
{
    // Compared as text, so only exactly "0" or "1" passes. The encoding check ignores case.
    if (type != u"0"_s && type != u"1"_s)
        return u"--type must be 0 (UNIMARC) or 1 (MARC 21), not \""_s + type + u'"';
    if (encoding.toLower() != u"gbk"_s && encoding.toLower() != u"utf-8"_s)
        return u"--encoding must be gbk or utf-8, not \""_s + encoding + u'"';
    if (noFiles)
        return u"no FILE given"_s;
    return {};
}

// The options, or an error text in message.
std::optional<ViewOptions> parseOptions(QCommandLineParser &parser, const QStringList &arguments,
                                        QString &message)
{
    // The default values make parser.value return "0" and "gbk" when the options are absent.
    const QCommandLineOption type(u"type"_s, u"MARC type: 0 UNIMARC (default), 1 MARC 21."_s,
                                  u"N"_s, u"0"_s);
    const QCommandLineOption encoding(u"encoding"_s,
                                      u"How the file's bytes decode: gbk (default) or utf-8."_s,
                                      u"name"_s, u"gbk"_s);
    const QCommandLineOption field(
        u"field"_s,
        u"A field list (such as 200a or 701a,702a) to show after the title (repeatable)."_s,
        u"FIELDS"_s);
    parser.addOptions({type, encoding, field});
    parser.addPositionalArgument(u"FILE"_s, u"ISO 2709 files."_s, u"FILE..."_s);
    // parse, not process, so errors come back as text and --help can be handled by the caller.
    if (!parser.parse(arguments)) {
        message = parser.errorText();
        return std::nullopt;
    }
    message = optionError(parser.value(type), parser.value(encoding),
                          parser.positionalArguments().isEmpty());
    if (!message.isEmpty())
        return std::nullopt;
    // toShort cannot fail here, because optionError accepted only "0" or "1".
    return ViewOptions{qint16(parser.value(type).toShort()),
                       parser.value(encoding).toLower() == u"utf-8"_s, parser.values(field),
                       parser.positionalArguments()};
}

// Replaces tabs and line breaks with spaces, so a value cannot break the output's columns or
// lines.
QString oneLine(QString value)
{
    for (QChar &c : value) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return value;
}

MarcRecord readRecord(const QByteArray &bytes, const ViewOptions &options)
{
    MarcRecord record = options.utf8 ? parseUtf8MarcRecord(bytes) : parseMarcRecord(bytes);
    record.marc_type = options.marcType == 1 ? u"U"_s : u"C"_s;
    return record;
}

void printRecord(QTextStream &out, qint64 number, const MarcRecord &record,
                 const ViewOptions &options)
{
    // A default context with no index parameters loaded, used to compose the title.
    const MarcContext noIndexParameters;
    out << number << u'\t'
        << oneLine(GetMarcItem(noIndexParameters, record, 0).value_or(QString()));
    for (const QString &fieldList : options.fieldSpecs)
        out << u'\t' << oneLine(GetMarcField(record, fieldList));
    out << u'\n';
}

std::optional<QByteArray> readFile(const QString &path, QString &message)
{
    // Checked before opening, so a directory gets its own message.
    if (QFileInfo(path).isDir()) {
        message = u"is a directory"_s;
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        message = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll does not report failure itself, so the device error is checked afterwards.
    if (file.error() != QFileDevice::NoError) {
        message = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

} // namespace

int runMarcView(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Prints one line per ISO 2709 record: its number, the composed title and the value of "
        u"each --field list, separated by TABs."_s);
    // Added before parseOptions so that the help option is among the parsed options.
    const QCommandLineOption help = parser.addHelpOption();
    QString message;
    const std::optional<ViewOptions> options = parseOptions(parser, arguments, message);
    // Help wins over option errors: "--help" with no FILE prints help and returns 0.
    if (parser.isSet(help)) {
        out << parser.helpText();
        return 0;
    }
    if (!options) {
        err << u"marcview: "_s << message << u'\n' << Usage << Qt::endl;
        return 2;
    }
    int status = 0;
    // Numbering runs on across files, so numbers stay unique over the whole output.
    qint64 number = 0;
    for (const QString &path : options->files) {
        const std::optional<QByteArray> bytes = readFile(path, message);
        if (!bytes) {
            // Flushes standard output first, so lines already printed appear before the error on a
            // shared terminal.
            out.flush();
            err << u"marcview: cannot read "_s << path << u": "_s << message << Qt::endl;
            status = 1;
            continue;
        }
        // Every split record is printed, including a trailing piece without a terminator.
        for (const QByteArray &recordBytes : splitIsoRecords(*bytes))
            printRecord(out, ++number, readRecord(recordBytes, *options), *options);
    }
    out.flush();
    return status;
}
