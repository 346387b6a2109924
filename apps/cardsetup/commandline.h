#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// What cardsetup is asked to do.
enum class SetupAction
{
    Window,
    Show,
    RepairParams,
    CreateErrorTable
};

// Exit codes of the command-line actions.
namespace SetupExit {
inline constexpr int Done = 0;            // checks passed, or the repair or creation succeeded
inline constexpr int StartUpFailed = 1;   // configuration, database or reference data
inline constexpr int StatementFailed = 2; // the database refused the repair or the creation
inline constexpr int NothingToDo = 3;     // nothing to repair, or the table exists already
inline constexpr int RepairNeeded = 4;    // --show: a check failed
inline constexpr int Usage = 64;          // unknown or conflicting options
} // namespace SetupExit

// The options of cardsetup; parsing needs no application object, so the program can choose
// between the window and the terminal before it creates one.
class SetupCommandLine
{
public:
    SetupCommandLine();

    // Parses the arguments (program name first); false with errorText() on a usage error.
    bool parse(const QStringList &arguments);
    QString errorText() const { return m_error; }

    bool helpRequested() const;
    SetupAction action() const;
    QString configFile() const;

    // The help text; needs the application object.
    QString helpText() const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_show;
    QCommandLineOption m_repair;
    QCommandLineOption m_create;
    QCommandLineOption m_config;
    QCommandLineOption m_help;
    QString m_error;
};
