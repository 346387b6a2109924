#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <chrono>

// What cardsetup is asked to do.
enum class SetupAction
{
    Window,
    Show,
    RepairParams,
    CreateErrorTable,
    CheckCentre
};

// Exit codes of the command-line actions.
namespace SetupExit {
inline constexpr int Done = 0;            // checks passed, or the repair or creation succeeded
inline constexpr int StartUpFailed = 1;   // configuration, database or reference data
inline constexpr int StatementFailed = 2; // the database refused the repair or the creation
inline constexpr int NothingToDo = 3;     // nothing to repair, or the table exists already
inline constexpr int RepairNeeded = 4;    // --show: a check failed
inline constexpr int CentreAbnormal = 5;  // --check-centre: no well-formed reply
inline constexpr int Usage = 64;          // unknown or conflicting options
} // namespace SetupExit

// The options of cardsetup; parsing needs no application object, so the program can choose
// between the window and the terminal before it creates one. A build without windows has only
// the terminal actions.
class SetupCommandLine
{
public:
    explicit SetupCommandLine(bool windows = true);

    // Parses the arguments (program name first); false with errorText() on a usage error.
    bool parse(const QStringList &arguments);
    QString errorText() const { return m_error; }

    bool helpRequested() const;
    bool versionRequested() const;
    SetupAction action() const;
    QString configFile() const;
    // How long --check-centre waits for the centre.
    std::chrono::milliseconds centreDeadline() const { return m_centreDeadline; }

    // The help text; needs the application object.
    QString helpText() const;

private:
    // Reads --timeout; false with the error when it is out of place or no count of seconds.
    bool parseTimeout();

    QCommandLineParser m_parser;
    QCommandLineOption m_show;
    QCommandLineOption m_repair;
    QCommandLineOption m_create;
    QCommandLineOption m_checkCentre;
    QCommandLineOption m_timeout;
    QCommandLineOption m_config;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QString m_error;
    std::chrono::milliseconds m_centreDeadline{};
};
