#include "cardsynccommand.h"

#include "sync/syncrun.h"

using namespace Qt::Literals::StringLiterals;

CardsyncCommand::CardsyncCommand(bool windows)
    : m_run(u"run"_s, u"Perform one unattended run and exit."_s),
      m_config(u"config"_s,
               u"Read this configuration file instead of corvex.ini beside the "
               u"program; its folder becomes the program folder (logs)."_s,
               u"FILE"_s),
      m_dryRun(u"dry-run"_s, u"With --run: look up every reader and print what would be "
                             u"registered, uploaded and cleared; change nothing."_s),
      m_reader(u"reader"_s, u"With --run: only this reader's card (no date window)."_s, u"CARD"_s),
      m_includeCancelled(u"include-cancelled"_s,
                         u"With --run: include cancelled readers for this run."_s),
      m_library(u"library"_s, u"With --run: only readers of this library code for this run."_s,
                u"CODE"_s),
      m_since(u"since"_s,
              u"With --run: only readers with loan activity since DATE "
              u"(yyyy-mm-dd); an empty DATE means no date window. The shared "
              u"last-synchronisation date is not moved."_s,
              u"DATE"_s),
      m_pauseMs(u"pause-ms"_s,
                u"With --run: the pause before each centre query and change, in "
                u"milliseconds (0 to 60000; default PAUSE_MS of the configuration, "
                u"else 100)."_s,
                u"N"_s),
      m_json(u"json"_s, u"With --run: print the closing summary as one JSON object on "
                        u"standard output (no progress); errors still go to standard "
                        u"error."_s),
      m_retryList(u"retry-list"_s,
                  u"Print the number of readers waiting on the retry list and exit."_s),
      m_version(u"version"_s, u"Print the version and exit."_s), m_windows(windows)
{
    m_parser.setApplicationDescription(
        u"Synchronises the library's universal-card readers and loans with the regional "
        u"centre. "_s +
        (windows ? u"Without --run the window opens."_s
                 : u"This build has no window: use --run or --retry-list."_s) +
        u"\nExit codes of --run: 0 completed, every "
        u"reader went through; 1 start-up failed; 2 reader selection failed; 3 cancelled; 4 "
        u"completed, some readers failed and wait on the retry list (lt_up_error) for the next "
        u"run; 5 another run holds the lock; 6 a log or the saved date could not be "
        u"written; 7 the centre stopped answering and the run ended "
        u"early; 64 bad command line."_s);
    m_parser.addHelpOption();
    m_parser.addOptions({m_run, m_config, m_dryRun, m_reader, m_includeCancelled, m_library,
                         m_since, m_pauseMs, m_json, m_retryList, m_version});
}

// Why the options given cannot be used together; "" when they can.
QString CardsyncCommand::misuse() const
{
    if (!m_parser.positionalArguments().isEmpty())
        return u"unexpected argument: "_s + m_parser.positionalArguments().first();
    const QList<const QCommandLineOption *> runOnly = {
        &m_dryRun, &m_reader, &m_includeCancelled, &m_library, &m_since, &m_pauseMs, &m_json};
    for (const QCommandLineOption *option : runOnly) {
        if (m_parser.isSet(*option) && !m_parser.isSet(m_run))
            return u"--"_s + option->names().first() + u" works only with --run"_s;
    }
    if (m_parser.isSet(m_run) && m_parser.isSet(m_retryList))
        return u"--run and --retry-list cannot be used together"_s;
    if (m_parser.isSet(m_pauseMs) && !pauseSetting(m_parser.value(m_pauseMs)))
        return u"--pause-ms takes whole milliseconds from 0 to 60000: "_s +
               m_parser.value(m_pauseMs);
    const QString since = m_parser.value(m_since);
    if (m_parser.isSet(m_since) && !since.trimmed().isEmpty() &&
        normalisedLastSync(since).isEmpty())
        return u"--since takes a date (yyyy-mm-dd), or \"\" for no date window: "_s + since;
    return {};
}

// Only the window needs a display: an unattended run, the help text and a usage error work
// without one.
bool CardsyncCommand::opensWindow(const QStringList &arguments)
{
    return m_windows && m_parser.parse(arguments) && misuse().isEmpty() && !m_parser.isSet(m_run) &&
           !m_parser.isSet(m_retryList) && !m_parser.isSet(m_version) &&
           !m_parser.isSet(u"help"_s) && !m_parser.isSet(u"help-all"_s);
}

QString CardsyncCommand::configFile() const
{
    return m_parser.value(m_config);
}

HeadlessOptions CardsyncCommand::runOptions() const
{
    HeadlessOptions options;
    options.configFile = m_parser.value(m_config);
    options.dryRun = m_parser.isSet(m_dryRun);
    options.reader = m_parser.value(m_reader);
    if (m_parser.isSet(m_includeCancelled))
        options.includeCancelled = true;
    if (m_parser.isSet(m_library))
        options.library = m_parser.value(m_library);
    if (m_parser.isSet(m_since))
        options.since = m_parser.value(m_since);
    if (m_parser.isSet(m_pauseMs))
        options.pauseMs = m_parser.value(m_pauseMs);
    options.json = m_parser.isSet(m_json);
    return options;
}

int CardsyncCommand::execute(const QStringList &arguments, const RunSurroundings &surroundings,
                             QTextStream &out, QTextStream &err)
{
    QString why;
    if (!m_parser.parse(arguments))
        why = m_parser.errorText();
    else if (m_parser.isSet(u"help"_s) || m_parser.isSet(u"help-all"_s)) {
        out << m_parser.helpText();
        return ExitCode::Completed;
    } else if (m_parser.isSet(m_version)) {
        out << u"cardsync "_s << QStringLiteral(CARDSYS_VERSION) << Qt::endl;
        return ExitCode::Completed;
    } else
        why = misuse();
    if (why.isEmpty() && !m_windows && !m_parser.isSet(m_run) && !m_parser.isSet(m_retryList))
        why = u"this build has no window: use --run or --retry-list"_s;
    if (!why.isEmpty()) {
        err << u"cardsync: "_s << why << u"\nTry cardsync --help."_s << Qt::endl;
        return ExitCode::BadCommandLine;
    }
    if (m_parser.isSet(m_run))
        return RunCommand(runOptions(), surroundings).execute(out, err);
    return RetryListCommand(configFile()).execute(out, err);
}
