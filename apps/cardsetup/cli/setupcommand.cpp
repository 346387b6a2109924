/*
 * Runs one cardsetup action from the terminal and turns its outcome into a SetupExit code.
 * execute() first screens the parsed command line: a usage error, help, version, or a window
 * request that this path refuses. Only after that does ActionOnLibrary start the library with the
 * same start-up and MARC loader as the window, sending its messages to the error stream through a
 * headless presenter. It then dispatches to show, repair, table creation or the centre check.
 * Results go to out, and refusals and failures go to err; failures are also written to the log
 * file.
 */
#include "setupcommand.h"

#include "common/report/database.h"
#include "common/report/logfile.h"
#include "common/report/messagepresenter.h"
#include "common/report/requiredschema.h"
#include "common/report/startup.h"
#include "common/text/clock.h"
#include "marc/marcdatabase.h"
#include "params/centrecheck.h"
#include "params/databasecheck.h"
#include "params/parametertool.h"

#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace {

// The message texts without their type letter.
QString plain(const QString &message)
{
    // Drops the first character, so a message "Xtext" prints as "text".
    return message.mid(1);
}

// Whether the database holds every table and column the programs read.
QString schemaLine(const QStringList &missing)
{
    // An empty list prints as complete; otherwise the missing names are joined with 、.
    return u"数据库结构："_s + (missing.isEmpty() ? u"完整"_s : u"缺少 "_s + missing.join(u"、"_s));
}

// One action on the library, started as the window starts it.
class ActionOnLibrary
{
public:
    // Members are built in declaration order: presenter and clock before m_lib, and m_lib before
    // m_tool. Each therefore receives an already constructed object, and reordering the fields
    // would break this.
    ActionOnLibrary(const SetupCommandLine &commandLine, QTextStream &out, QTextStream &err)
        : m_out(out), m_err(err), m_presenter(&err), m_lib(m_presenter, m_clock), m_tool(m_lib),
          m_centreDeadline(commandLine.centreDeadline())
    {
        // Set before run() calls LIB_StartUp, so start-up sees this configuration file and
        // program.
        m_lib.configFile = commandLine.configFile();
        m_lib.gProgram = LibProgram::CardSetup;
    }

    int run(SetupAction action)
    {
        // Start-up calls the loader with the context, and the loader fills m_marc. A false result
        // from any part of start-up lands in the branch below.
        if (!LIB_StartUp(
                m_lib, [this](LibContext &lib) { return loadMarcIndexParameters(lib, m_marc); })) {
            // A library's own database that lacks what the programs read: say what.
            if (action == SetupAction::Show && LIB_DB_IsOpen(m_lib)) {
                // Only for --show with an open database: missing tables or columns give exit 4 and
                // a list of what is missing, instead of the bare start-up failure (exit 1) that
                // every other case gets.
                if (const QStringList missing = missingSchema(m_lib); !missing.isEmpty()) {
                    m_out << schemaLine(missing) << Qt::endl;
                    return SetupExit::RepairNeeded;
                }
            }
            return fail(SetupExit::StartUpFailed, u"启动失败"_s);
        }
        // execute() refuses Window before constructing this class, so that case only falls through
        // to the usage code.
        switch (action) {
        case SetupAction::Show:
            return show();
        case SetupAction::RepairParams:
            return repairParams();
        case SetupAction::CreateErrorTable:
            return createErrorTable();
        case SetupAction::CheckCentre:
            return checkCentre();
        case SetupAction::Window:
            break;
        }
        return SetupExit::Usage;
    }

private:
    int show()
    {
        // Captions and rows are indexed together for ParameterRowCount entries.
        const ParameterRows rows = m_tool.rows();
        for (int i = 0; i < ParameterRowCount; ++i)
            m_out << parameterCaptions()[i] << rows[i] << Qt::endl;
        m_out << Qt::endl;
        // Both states are read once and used for the printed lines and for the exit code.
        const bool shifted = m_tool.parametersShifted();
        const bool tablePresent = m_tool.errorTableExists();
        m_out << u"参数位置："_s
              << (shifted ? plain(ParameterMessages::Shifted) + u"（cardsetup --repair-params）"_s
                          : u"正确"_s)
              << Qt::endl;
        m_out << u"上载日志表："_s
              << (tablePresent ? u"存在"_s
                               : plain(ParameterMessages::ErrorTableMissing) +
                                     u"（cardsetup --create-error-table）"_s)
              << Qt::endl;
        const QStringList missing = missingSchema(m_lib);
        m_out << schemaLine(missing) << Qt::endl;
        m_out << Qt::endl;
        // No askCentre() is called here, so --show sends nothing to the centre. The answer line
        // points the user to --check-centre.
        const CentreCheck check = checkCentreParameters(m_lib);
        m_out << check.addressLine() << Qt::endl
              << check.answerLine() << u"（cardsetup --check-centre）"_s << Qt::endl
              << check.readerLine() << Qt::endl;
        m_out << Qt::endl;
        // The table's presence is passed on so the write check is skipped when there is no table
        // to write to.
        const bool databasePassed = showDatabaseAccess(tablePresent);
        // Any of the four failures gives exit 4. For example, correct parameters, a present table
        // and a complete schema with a failed server-date check still give 4. The centre lines
        // never change the code.
        return shifted || !tablePresent || !missing.isEmpty() || !databasePassed
                   ? SetupExit::RepairNeeded
                   : SetupExit::Done;
    }

    // How the programs reach the library's tables; whether the date and the write check passed.
    bool showDatabaseAccess(bool tablePresent)
    {
        m_out << storageFormLine(m_lib) << Qt::endl;
        // The server-date check always runs; the write check is added only when the table exists.
        QList<DatabaseCheckLine> checks{serverDateCheck(m_lib)};
        if (tablePresent)
            checks.append(errorTableWriteCheck(m_lib));
        bool passed = true;
        for (const DatabaseCheckLine &line : checks) {
            m_out << line.text << Qt::endl;
            // Every line is printed even after a failure; passed only accumulates the results.
            passed = passed && line.passed;
        }
        // Owner lines are informational and do not affect the result.
        for (const QString &line : tableOwnerLines(m_lib))
            m_out << line << Qt::endl;
        return passed;
    }

    // The address asked, its form and the centre's answer; exit 0 only for 正常.
    int checkCentre()
    {
        // The address comes from the parameters, then the answer is replaced by a live query
        // bounded by m_centreDeadline.
        CentreCheck check = checkCentreParameters(m_lib);
        check.answer = askCentre(m_lib, m_centreDeadline);
        m_out << parameterCaptions()[0] << check.address << Qt::endl
              << check.addressLine() << Qt::endl
              << check.answerLine() << Qt::endl;
        // Any verdict other than Normal gives exit 5.
        return check.answer.verdict == CentreAnswer::Verdict::Normal ? SetupExit::Done
                                                                     : SetupExit::CentreAbnormal;
    }

    int repairParams()
    {
        // Running again after a successful repair exits 3 instead of inserting a second row.
        if (!m_tool.parametersShifted())
            return refuse(u"通用证参数位置正确，无需更新"_s);
        // A negative result from the tool counts as refused by the database and gives exit 2.
        if (m_tool.repairParameters() < 0)
            return fail(SetupExit::StatementFailed, u"更新参数失败"_s);
        m_out << u"成功：已插入代码为 24 的参数行"_s << Qt::endl;
        return SetupExit::Done;
    }

    int createErrorTable()
    {
        if (m_tool.errorTableExists())
            return refuse(u"上载日志表 lt_up_error 已存在，无需创建"_s);
        if (m_tool.createErrorTable() < 0) {
            // The hint appears only when the tool knows the owner of the circulation tables;
            // otherwise only the failure line is printed.
            if (const QString owner = m_tool.errorTableOwner(); !owner.isEmpty())
                m_err << u"cardsetup: 上载日志表应建在流通表的所有者 "_s << owner
                      << u" 中：请数据库管理员建表并为本账户建同义词（见 ORACLE.md）"_s << Qt::endl;
            return fail(SetupExit::StatementFailed, u"创建上载日志表失败"_s);
        }
        // The table is looked up again only to name its owner; if the lookup finds nothing, the
        // parenthesis is left out.
        const std::optional<TableLocation> made = m_lib.session.locateTable(u"lt_up_error"_s);
        m_out << u"成功：已创建上载日志表 lt_up_error 及其索引 error_id_idx"_s
              << (made ? u"（所有者 "_s + locationText(*made) + u"）"_s : QString()) << Qt::endl;
        return SetupExit::Done;
    }

    int refuse(const QString &why)
    {
        // Refusals are not errors of the database, so they exit 3 and are not logged.
        m_err << u"cardsetup: "_s << why << Qt::endl;
        return SetupExit::NothingToDo;
    }

    // The library has already shown and logged the details; this names the failed action.
    int fail(int exitCode, const QString &what)
    {
        m_err << u"cardsetup: "_s << what << Qt::endl;
        // The same text goes to the log file, prefixed with the program name.
        LIB_WriteLogFile(m_lib, u"cardsetup"_s, u"cardsetup："_s + what, 0);
        return exitCode;
    }

    QTextStream &m_out;
    QTextStream &m_err;
    HeadlessPresenter m_presenter;
    Clock m_clock;
    LibContext m_lib;
    MarcContext m_marc;
    ParameterTool m_tool;
    // Copied from the command line at construction; checkCentre() reads it.
    std::chrono::milliseconds m_centreDeadline;
};

} // namespace

int SetupCommand::execute(QTextStream &out, QTextStream &err)
{
    // Checked first, so a bad line exits 64 even if help or version was also asked.
    if (!m_commandLine.errorText().isEmpty()) {
        err << u"cardsetup: "_s << m_commandLine.errorText() << u" (see --help)"_s << Qt::endl;
        return SetupExit::Usage;
    }
    if (m_commandLine.helpRequested()) {
        out << m_commandLine.helpText();
        return SetupExit::Done;
    }
    if (m_commandLine.versionRequested()) {
        out << u"cardsetup "_s << QStringLiteral(CARDSYS_VERSION) << Qt::endl;
        return SetupExit::Done;
    }
    // A window request that reaches this path is refused with exit 64 and a pointer to the
    // terminal actions.
    if (m_commandLine.action() == SetupAction::Window) {
        err << u"cardsetup: this build has no window: use --show, --repair-params, "
               u"--create-error-table or --check-centre (see --help)"_s
            << Qt::endl;
        return SetupExit::Usage;
    }
    // The library is started only here, after every usage check has passed.
    ActionOnLibrary action(m_commandLine, out, err);
    return action.run(m_commandLine.action());
}
