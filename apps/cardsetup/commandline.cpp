/*
 * Parses cardsetup's arguments into one of three terminal actions or the window, plus an optional
 * configuration file, with no application object needed. parse() must run first: it records a
 * usage error in m_error, and the accessors then read the parser's state.
 */
#include "commandline.h"

using namespace Qt::Literals::StringLiterals;

// Help is an ordinary option under -h and --help, so helpRequested() tests it with isSet.
SetupCommandLine::SetupCommandLine()
    : m_show(u"show"_s, u"Print the five parameters as the window shows them, the result of "_s
                        u"both checks and the centre self-test."_s),
      m_repair(u"repair-params"_s, u"Insert the missing parameter row (code 24) when the "_s
                                   u"parameters have shifted, as 更新参数 does."_s),
      m_create(u"create-error-table"_s, u"Create the upload-error table lt_up_error and its "_s
                                        u"index when it is missing, as 创建日志表 does."_s),
      m_config(u"config"_s,
               u"Read this configuration file instead of corvex.ini beside the program; its "_s
               u"folder becomes the program folder (logs)."_s,
               u"FILE"_s),
      m_help(QStringList{u"h"_s, u"help"_s}, u"Display this help and exit."_s)
{
    m_parser.setApplicationDescription(
        u"Shows, checks and repairs the library's universal-card parameters and creates\n"_s
        u"the upload-error table. Without --show, --repair-params or --create-error-table\n"_s
        u"the window opens.\n\n"_s
        u"Exit codes: 0 done (--show: both checks passed), 1 start-up failed, 2 the\n"_s
        u"database refused the statement, 3 nothing to do (no repair needed, or the table\n"_s
        u"exists), 4 --show: a repair is needed, 64 wrong options."_s);
    // The help text lists the options in this order.
    m_parser.addOptions({m_help, m_show, m_repair, m_create, m_config});
}

bool SetupCommandLine::parse(const QStringList &arguments)
{
    // parse() neither prints nor exits on an unknown option; the text is kept for the caller.
    if (!m_parser.parse(arguments)) {
        m_error = m_parser.errorText();
        return false;
    }
    if (!m_parser.positionalArguments().isEmpty()) {
        m_error = u"unexpected argument: "_s + m_parser.positionalArguments().first();
        return false;
    }
    // For example, --show --repair-params counts 2 and is refused, while no option counts 0 and
    // means the window.
    const int actions =
        int(m_parser.isSet(m_show)) + int(m_parser.isSet(m_repair)) + int(m_parser.isSet(m_create));
    if (actions > 1) {
        m_error = u"--show, --repair-params and --create-error-table exclude each other"_s;
        return false;
    }
    return true;
}

bool SetupCommandLine::helpRequested() const
{
    return m_parser.isSet(m_help);
}

SetupAction SetupCommandLine::action() const
{
    // Since parse() allows one action at most, this order matters only after a failed parse. With
    // nothing set, the window is chosen.
    if (m_parser.isSet(m_show))
        return SetupAction::Show;
    if (m_parser.isSet(m_repair))
        return SetupAction::RepairParams;
    if (m_parser.isSet(m_create))
        return SetupAction::CreateErrorTable;
    return SetupAction::Window;
}

QString SetupCommandLine::configFile() const
{
    // Empty when --config is not given.
    return m_parser.value(m_config);
}

QString SetupCommandLine::helpText() const
{
    return m_parser.helpText();
}
