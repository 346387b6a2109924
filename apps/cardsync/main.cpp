// cardsync: keeps the regional universal-card centre up to date with the library's
// circulation database.

#include "headless.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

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
                             u"(yyyy-mm-dd); an empty DATE means no date window."_s,
                             u"DATE"_s};
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"cardsync"_s);

    Flags flags;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Synchronises the library's universal-card readers and loans with the regional "
        u"centre.\nExit codes of --run: 0 completed, 1 start-up failed, 2 reader selection "
        u"failed, 3 cancelled."_s);
    parser.addHelpOption();
    parser.addOptions({flags.run, flags.config, flags.dryRun, flags.reader, flags.includeCancelled,
                       flags.library, flags.since});
    parser.process(app);

    if (!parser.isSet(flags.run)) {
        QTextStream(stderr) << u"cardsync: the window is not available in this build; use --run "
                               u"(see --help)"_s
                            << Qt::endl;
        return 2;
    }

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
    return runHeadless(options);
}
