// cardsync: keeps the regional universal-card centre up to date with the library's
// circulation database.

#include "headless.h"
#include "sync/syncrun.h"
#include "windowapp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Flags
{
    QCommandLineOption run{u"run"_s, u"Perform one unattended run and exit."_s};
    QCommandLineOption config{u"config"_s,
                              u"Read this configuration file instead of corvex.ini beside the "
                              u"program; its folder becomes the program folder (logs)."_s,
                              u"FILE"_s};
    QCommandLineOption dryRun{u"dry-run"_s,
                              u"With --run: look up every reader and print what would be "
                              u"registered, uploaded and cleared; change nothing."_s};
    QCommandLineOption reader{
        u"reader"_s, u"With --run: only this reader's card (no date window)."_s, u"CARD"_s};
    QCommandLineOption includeCancelled{u"include-cancelled"_s,
                                        u"With --run: include cancelled readers for this run."_s};
    QCommandLineOption library{
        u"library"_s, u"With --run: only readers of this library code for this run."_s, u"CODE"_s};
    QCommandLineOption since{u"since"_s,
                             u"With --run: only readers with loan activity since DATE "
                             u"(yyyy-mm-dd); an empty DATE means no date window. The shared "
                             u"last-synchronisation date is not moved."_s,
                             u"DATE"_s};
    QCommandLineOption pauseMs{u"pause-ms"_s,
                               u"With --run: the pause before each centre query and change, in "
                               u"milliseconds (0 to 60000; default PAUSE_MS of the configuration, "
                               u"else 100)."_s,
                               u"N"_s};
    QCommandLineOption json{u"json"_s,
                            u"With --run: print the closing summary as one JSON object on "
                            u"standard output (no progress); errors still go to standard "
                            u"error."_s};
    QCommandLineOption retryList{
        u"retry-list"_s, u"Print the number of readers waiting on the retry list and exit."_s};
};

void describe(QCommandLineParser &parser, const Flags &flags)
{
    parser.setApplicationDescription(
        u"Synchronises the library's universal-card readers and loans with the regional "
        u"centre. Without --run the window opens.\nExit codes of --run: 0 completed, every "
        u"reader went through; 1 start-up failed; 2 reader selection failed; 3 cancelled; 4 "
        u"completed, some readers failed and wait on the retry list (lt_up_error) for the next "
        u"run; 5 another run holds the lock; 6 a log or the saved date could not be "
        u"written; 7 the centre stopped answering and the run ended "
        u"early; 64 bad command line."_s);
    parser.addHelpOption();
    parser.addOptions({flags.run, flags.config, flags.dryRun, flags.reader, flags.includeCancelled,
                       flags.library, flags.since, flags.pauseMs, flags.json, flags.retryList});
}

// Why the options given cannot be used together; "" when they can.
QString misuse(const QCommandLineParser &parser, const Flags &flags)
{
    if (!parser.positionalArguments().isEmpty())
        return u"unexpected argument: "_s + parser.positionalArguments().first();
    const QList<const QCommandLineOption *> runOnly = {
        &flags.dryRun,  &flags.reader, &flags.includeCancelled, &flags.library, &flags.since,
        &flags.pauseMs, &flags.json};
    for (const QCommandLineOption *option : runOnly) {
        if (parser.isSet(*option) && !parser.isSet(flags.run))
            return u"--"_s + option->names().first() + u" works only with --run"_s;
    }
    if (parser.isSet(flags.run) && parser.isSet(flags.retryList))
        return u"--run and --retry-list cannot be used together"_s;
    if (parser.isSet(flags.pauseMs) && !pauseSetting(parser.value(flags.pauseMs)))
        return u"--pause-ms takes whole milliseconds from 0 to 60000: "_s +
               parser.value(flags.pauseMs);
    const QString since = parser.value(flags.since);
    if (parser.isSet(flags.since) && !since.trimmed().isEmpty() &&
        normalisedLastSync(since).isEmpty())
        return u"--since takes a date (yyyy-mm-dd), or \"\" for no date window: "_s + since;
    return {};
}

// Only the window needs a display: an unattended run, the help text and a usage error work
// without one.
bool opensWindow(QCommandLineParser &parser, const Flags &flags, const QStringList &arguments)
{
    return parser.parse(arguments) && misuse(parser, flags).isEmpty() && !parser.isSet(flags.run) &&
           !parser.isSet(flags.retryList) && !parser.isSet(u"help"_s) &&
           !parser.isSet(u"help-all"_s);
}

int usageError(const QString &why)
{
    QTextStream(stderr) << u"cardsync: "_s << why << u"\nTry cardsync --help."_s << Qt::endl;
    return ExitCode::BadCommandLine;
}

} // namespace

int main(int argc, char *argv[])
{
    Flags flags;
    QCommandLineParser parser;
    describe(parser, flags);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const std::unique_ptr<QCoreApplication> app =
        opensWindow(parser, flags, arguments) ? std::make_unique<QApplication>(argc, argv)
                                              : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(u"cardsync"_s);
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(u"help"_s) || parser.isSet(u"help-all"_s))
        parser.showHelp(0);
    if (const QString why = misuse(parser, flags); !why.isEmpty())
        return usageError(why);

    if (parser.isSet(flags.retryList))
        return printRetryList(parser.value(flags.config));
    if (!parser.isSet(flags.run))
        return runWindow(parser.value(flags.config));

    HeadlessOptions options;
    options.configFile = parser.value(flags.config);
    options.dryRun = parser.isSet(flags.dryRun);
    options.reader = parser.value(flags.reader);
    if (parser.isSet(flags.includeCancelled))
        options.includeCancelled = true;
    if (parser.isSet(flags.library))
        options.library = parser.value(flags.library);
    if (parser.isSet(flags.since))
        options.since = parser.value(flags.since);
    if (parser.isSet(flags.pauseMs))
        options.pauseMs = parser.value(flags.pauseMs);
    options.json = parser.isSet(flags.json);
    return runHeadless(options);
}
