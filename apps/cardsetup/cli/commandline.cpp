/*
 * Turns cardsetup's arguments into one requested action, a configuration path and a deadline for
 * the centre check, without needing an application object. The constructor builds the options and
 * a help description whose wording depends on whether the build has a window. parse() must run
 * first: it records any usage error in m_error and leaves the parser filled for the query methods
 * to read. It refuses positional arguments and more than one action, then hands --timeout to
 * parseTimeout(), which may replace the default deadline.
 */
#include "commandline.h"

#include "params/centrecheck.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Upper bound for --timeout in seconds; parseTimeout() checks against it and quotes it in its
// error message.
constexpr int MaxTimeoutSeconds = 600;

} // namespace

// The windows flag changes only the description text; both builds get the same options.
// m_centreDeadline starts at CentreCheckDeadline and keeps it unless a valid --timeout replaces
// it. The default printed in the --timeout help is that deadline's count divided by 1000, using
// integer division.
SetupCommandLine::SetupCommandLine(bool windows)
    : m_show(u"show"_s, u"Print the five parameters as the window shows them, the result of "_s
                        u"both checks, what the database lacks, the form of the centre address "_s
                        u"and the readers of the card type, then the storage form of catalogue "_s
                        u"records, how the server date is read, whether lt_up_error can be "_s
                        u"written (a row inserted and rolled back) and who owns each table. "_s
                        u"Sends nothing to the centre."_s),
      m_repair(u"repair-params"_s, u"Insert the missing parameter row (code 24) when the "_s
                                   u"parameters have shifted, as 更新参数 does."_s),
      m_create(u"create-error-table"_s,
               u"Create the upload-error table lt_up_error and its index when it is missing, as "_s
               u"创建日志表 does: in the schema of the circulation tables' owner when they are "_s
               u"reached through synonyms (with a synonym for this account)."_s),
      m_checkCentre(u"check-centre"_s,
                    u"Ask the centre a harmless look-up, as 检测中心 does, and print the "_s
                    u"verdict: 正常 for a well-formed reply, otherwise 异常 and why."_s),
      m_timeout(u"timeout"_s,
                u"With --check-centre: wait at most this many seconds for the centre "_s
                u"(1 to 600; default %1)."_s.arg(CentreCheckDeadline.count() / 1000),
                u"SECONDS"_s),
      m_config(u"config"_s,
               u"Read this configuration file instead of corvex.ini beside the program; its "_s
               u"folder becomes the program folder (logs)."_s,
               u"FILE"_s),
      m_help(QStringList{u"h"_s, u"help"_s}, u"Display this help and exit."_s),
      m_version(u"version"_s, u"Print the version and exit."_s),
      m_centreDeadline(CentreCheckDeadline)
{
    // Without a window build, giving no action leaves nothing to do, so that description names the
    // four options instead of promising a window.
    m_parser.setApplicationDescription(
        u"Shows, checks and repairs the library's universal-card parameters and creates\n"_s
        u"the upload-error table. Only --check-centre sends anything to the centre.\n"_s +
        (windows ? u"Without --show, --repair-params, --create-error-table or --check-centre the\n"
                   u"window opens.\n\n"_s
                 : u"This build has no window: use --show, --repair-params, --create-error-table\n"
                   u"or --check-centre.\n\n"_s) +
        u"Exit codes: 0 done (--show: every check passed; --check-centre: the centre\n"_s
        u"answered 正常), 1 start-up failed, 2 the database refused the statement, 3\n"_s
        u"nothing to do (no repair needed, or the table exists), 4 --show: something\n"_s
        u"needs repairing, 5 --check-centre: the centre's answer is 异常 (an HTTP error, a -1\n"_s
        u"refusal, an unreadable reply, no connection, no reply in time), 64 wrong\n"_s
        u"options."_s);
    // The help text lists options in this order. Help is an ordinary option here, so
    // helpRequested() tests it with isSet like any other.
    m_parser.addOptions(
        {m_help, m_show, m_repair, m_create, m_checkCentre, m_timeout, m_config, m_version});
}

bool SetupCommandLine::parse(const QStringList &arguments)
{
    // parse() reports unknown options and missing values without printing or exiting, so execute()
    // can print the kept text and return the usage code.
    if (!m_parser.parse(arguments)) {
        m_error = m_parser.errorText();
        return false;
    }
    // Only the first stray argument is named in the error.
    if (!m_parser.positionalArguments().isEmpty()) {
        m_error = u"unexpected argument: "_s + m_parser.positionalArguments().first();
        return false;
    }
    // Counts the action options given. Zero means the window; for example, --show --check-centre
    // counts 2 and is refused.
    const int actions = int(m_parser.isSet(m_show)) + int(m_parser.isSet(m_repair)) +
                        int(m_parser.isSet(m_create)) + int(m_parser.isSet(m_checkCentre));
    if (actions > 1) {
        m_error = u"--show, --repair-params, --create-error-table and --check-centre exclude "_s
                  u"each other"_s;
        return false;
    }
    // The timeout is checked only after the actions are known to be exclusive, so its "goes with
    // --check-centre" test sees a consistent line.
    return parseTimeout();
}

bool SetupCommandLine::parseTimeout()
{
    // With no --timeout, the deadline set by the constructor stays.
    if (!m_parser.isSet(m_timeout))
        return true;
    // A --timeout without --check-centre is refused rather than silently ignored.
    if (!m_parser.isSet(m_checkCentre)) {
        m_error = u"--timeout goes with --check-centre"_s;
        return false;
    }
    bool number = false;
    // toInt fails on text such as "abc" or "1.5", which leaves number false. "0" parses but falls
    // below 1, "601" exceeds the maximum, and "30" is accepted.
    const int seconds = m_parser.value(m_timeout).toInt(&number);
    if (!number || seconds < 1 || seconds > MaxTimeoutSeconds) {
        m_error = u"--timeout takes whole seconds from 1 to %1, not \"%2\""_s.arg(MaxTimeoutSeconds)
                      .arg(m_parser.value(m_timeout));
        return false;
    }
    // std::chrono converts whole seconds to milliseconds implicitly, so "30" becomes a 30000 ms
    // deadline.
    m_centreDeadline = std::chrono::seconds(seconds);
    return true;
}

bool SetupCommandLine::helpRequested() const
{
    return m_parser.isSet(m_help);
}

bool SetupCommandLine::versionRequested() const
{
    return m_parser.isSet(m_version);
}

SetupAction SetupCommandLine::action() const
{
    // parse() allows at most one action, so this order decides the result only after a failed
    // parse. With no action set, the window is chosen.
    if (m_parser.isSet(m_show))
        return SetupAction::Show;
    if (m_parser.isSet(m_repair))
        return SetupAction::RepairParams;
    if (m_parser.isSet(m_create))
        return SetupAction::CreateErrorTable;
    if (m_parser.isSet(m_checkCentre))
        return SetupAction::CheckCentre;
    return SetupAction::Window;
}

QString SetupCommandLine::configFile() const
{
    // Empty when --config is not given, because the option has no default value.
    return m_parser.value(m_config);
}

QString SetupCommandLine::helpText() const
{
    return m_parser.helpText();
}
