/*
 * Decides from cardsync's arguments between the window and one terminal command, and runs that
 * command. The constructor builds the options and a description that depends on whether the build
 * has a window. opensWindow(), asksForWindow() and execute() each parse the arguments again into
 * the same parser, and configFile() and asksStatus() read whatever was parsed last. misuse() holds
 * the combination rules shared by the window test and execute(). execute() handles help and
 * version, refuses bad lines with BadCommandLine, and hands --run, --status or --retry-list to
 * RunCommand, StatusCommand or RetryListCommand.
 */
#include "cardsynccommand.h"

#include "runrecord.h"
#include "statuscommand.h"
#include "sync/syncrun.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Only NotBuilt gets the windowless wording; Opens and NoDisplay both say the window opens.
QString description(CardsyncCommand::Window window)
{
    return u"Synchronises the library's universal-card readers and loans with the regional "
           u"centre. "_s +
           (window == CardsyncCommand::Window::NotBuilt
                ? u"This build has no window: use --run, --status or --retry-list."_s
                : u"Without --run, --status or --retry-list the window opens."_s) +
           u"\nExit codes of --run: 0 completed, every reader went through; 1 start-up failed; "
           u"2 reader selection failed; 3 cancelled; 4 completed, some readers failed and wait "
           u"on the retry list (lt_up_error) for the next run; 5 another run holds the lock; 6 "
           u"a log, the saved date or the run's record could not be written; 7 the centre "
           u"stopped answering and the run ended early; 8 a write to the library database "
           u"failed (the run's lock, the retry list); 64 bad command line. --status exits with "
           u"the last run's code, 66 when no run is recorded."_s;
}

} // namespace

// m_window is kept for opensWindow() and withoutWindow(); the options are the same for all three
// kinds of build.
CardsyncCommand::CardsyncCommand(Window window)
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
      m_json(u"json"_s, u"With --run or --status: print the summary as one JSON object on "
                        u"standard output (no progress); errors still go to standard "
                        u"error."_s),
      m_retryList(u"retry-list"_s,
                  u"Print the number of readers waiting on the retry list and exit."_s),
      m_status(u"status"_s,
               u"Print how the last run went (start, end, outcome, counters, failed readers, "
               u"retry list, shared date) from the record it left beside the saved settings, "
               u"and exit with its exit code. Without --config: the system's configuration."_s),
      m_version(u"version"_s, u"Print the version and exit."_s), m_window(window)
{
    m_parser.setApplicationDescription(description(window));
    // Adds the help options that execute() and asksForWindow() test by name rather than through a
    // member.
    m_parser.addHelpOption();
    m_parser.addOptions({m_run, m_config, m_dryRun, m_reader, m_includeCancelled, m_library,
                         m_since, m_pauseMs, m_json, m_retryList, m_status, m_version});
}

// Why the options given cannot be used together; "" when they can.
QString CardsyncCommand::misuse() const
{
    // Only the first stray argument is named.
    if (!m_parser.positionalArguments().isEmpty())
        return u"unexpected argument: "_s + m_parser.positionalArguments().first();
    // The options that need --run. The first one found set without --run is reported under its
    // first name, so --dry-run alone gives "--dry-run works only with --run".
    const QList<const QCommandLineOption *> runOnly = {&m_dryRun,  &m_reader, &m_includeCancelled,
                                                       &m_library, &m_since,  &m_pauseMs};
    for (const QCommandLineOption *option : runOnly) {
        if (m_parser.isSet(*option) && !m_parser.isSet(m_run))
            return u"--"_s + option->names().first() + u" works only with --run"_s;
    }
    // --json is accepted with either --run or --status, but nothing else.
    if (m_parser.isSet(m_json) && !m_parser.isSet(m_run) && !m_parser.isSet(m_status))
        return u"--json works only with --run or --status"_s;
    // At most one command may be given; none is allowed here and means the window.
    const int commands = int(m_parser.isSet(m_run)) + int(m_parser.isSet(m_retryList)) +
                         int(m_parser.isSet(m_status));
    if (commands > 1)
        return u"--run, --status and --retry-list cannot be used together"_s;
    // pauseSetting() decides whether the text is usable, and a rejected value is quoted back as
    // given.
    if (m_parser.isSet(m_pauseMs) && !pauseSetting(m_parser.value(m_pauseMs)))
        return u"--pause-ms takes whole milliseconds from 0 to 60000: "_s +
               m_parser.value(m_pauseMs);
    const QString since = m_parser.value(m_since);
    // A blank or whitespace-only --since means no date window and passes. Any other text that
    // normalisedLastSync() turns into an empty string is refused.
    if (m_parser.isSet(m_since) && !since.trimmed().isEmpty() &&
        normalisedLastSync(since).isEmpty())
        return u"--since takes a date (yyyy-mm-dd), or \"\" for no date window: "_s + since;
    // An empty string means the options can be used together.
    return {};
}

// Only the window needs a display: an unattended run, the help text and a usage error work
// without one.
bool CardsyncCommand::opensWindow(const QStringList &arguments)
{
    // A build that is NoDisplay or NotBuilt never opens the window, even when asked; execute()
    // then explains why.
    return asksForWindow(arguments) && m_window == Window::Opens;
}

bool CardsyncCommand::asksForWindow(const QStringList &arguments)
{
    // The short circuit makes misuse() look only at a successfully parsed line. A parse error,
    // misuse, help or version gives false, so execute() handles those lines.
    return m_parser.parse(arguments) && misuse().isEmpty() && !m_parser.isSet(m_run) &&
           !m_parser.isSet(m_retryList) && !m_parser.isSet(m_status) &&
           !m_parser.isSet(m_version) && !m_parser.isSet(u"help"_s) &&
           !m_parser.isSet(u"help-all"_s);
}

QString CardsyncCommand::configFile() const
{
    return m_parser.value(m_config);
}

bool CardsyncCommand::asksStatus() const
{
    return m_parser.isSet(m_status);
}

// Why a command line that asks for the window cannot have it: how to run without one.
QString CardsyncCommand::withoutWindow() const
{
    // Every other kind of build gets the display message.
    if (m_window == Window::NotBuilt)
        return u"this build has no window: use --run, --status or --retry-list"_s;
    return u"no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set): run "
           u"without a window with --run, see how the last run went with --status"_s;
}

HeadlessOptions CardsyncCommand::runOptions() const
{
    // Only options that were given overwrite the defaults of HeadlessOptions. A --since given with
    // empty text is still passed on as given, while reader is always copied and is empty when
    // absent.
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
    // Help and version return 0 before misuse() runs, so --help combined with conflicting options
    // still prints the help.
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
    // A valid line with no command asks for the window, which execute() cannot open, so it becomes
    // a usage error explained by withoutWindow().
    if (why.isEmpty() && !m_parser.isSet(m_run) && !m_parser.isSet(m_retryList) &&
        !m_parser.isSet(m_status))
        why = withoutWindow();
    if (!why.isEmpty()) {
        err << u"cardsync: "_s << why << u"\nTry cardsync --help."_s << Qt::endl;
        // Every refusal, whether a parse error, misuse or a window request, exits with
        // BadCommandLine.
        return ExitCode::BadCommandLine;
    }
    if (m_parser.isSet(m_run))
        return RunCommand(runOptions(), surroundings).execute(out, err);
    if (m_parser.isSet(m_status))
        return StatusCommand(runRecordFile(surroundings.store), m_parser.isSet(m_json))
            .execute(out, err);
    // By elimination, --retry-list is the only command left here.
    return RetryListCommand(configFile()).execute(out, err);
}
