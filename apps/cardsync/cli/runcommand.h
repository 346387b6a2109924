#pragma once

#include "runsummary.h"
#include "sync/runinterfaces.h"

#include <QSettings>
#include <QString>
#include <QTextStream>

#include <optional>

// The options of one unattended run (cardsync --run).
struct HeadlessOptions
{
    QString configFile;                   // --config
    bool dryRun = false;                  // --dry-run
    QString reader;                       // --reader CARD
    std::optional<bool> includeCancelled; // --include-cancelled
    std::optional<QString> library;       // --library CODE
    std::optional<QString> since;         // --since DATE ("" for no date window)
    std::optional<QString> pauseMs;       // --pause-ms N
    bool json = false;                    // --json: the summary as one JSON object
};

// The exit codes of an unattended run.
namespace ExitCode {
constexpr int Completed = 0;           // every reader went through
constexpr int StartUpFailed = 1;       // configuration, database or parameters
constexpr int SelectionFailed = 2;     // the reader selection failed
constexpr int Cancelled = 3;           // Ctrl-C or a termination signal
constexpr int ReadersFailed = 4;       // completed; the readers that failed wait on the retry list
constexpr int Locked = 5;              // another run holds the lock
constexpr int WriteFailed = 6;         // a log or the saved date could not be written
constexpr int CentreDown = 7;          // the centre stopped answering; the run ended early
constexpr int DatabaseWriteFailed = 8; // a write to the library database failed (lock, retry list)
constexpr int BadCommandLine = 64;     // wrong options or values
constexpr int NoRunRecord = 66;        // --status: no run recorded, or its record is unreadable
} // namespace ExitCode

// What a run takes from where it runs: the program gives the user's settings and the console,
// tests their own.
struct RunSurroundings
{
    QSettings &store;            // the saved settings; the run's record is kept beside them
    bool progressBar = false;    // the output is a terminal: a bar instead of lines
    RunPacing *pacing = nullptr; // nullptr: the console's (Ctrl-C and SIGTERM stop the run)
};

// cardsync --run: one unattended run with its progress and closing summary on out, and why it
// ended short on err; returns its exit code.
class RunCommand
{
public:
    RunCommand(const HeadlessOptions &options, const RunSurroundings &surroundings);
    int execute(QTextStream &out, QTextStream &err);

private:
    int notStarted(int exitCode, RunSummary &summary, QTextStream &out, QTextStream &err) const;
    int ended(RunSummary &summary, QTextStream &out, QTextStream &err) const;

    HeadlessOptions m_options;
    RunSurroundings m_surroundings;
};

// cardsync --retry-list: prints the number of readers on the retry list.
class RetryListCommand
{
public:
    explicit RetryListCommand(QString configFile) : m_configFile(std::move(configFile)) {}
    int execute(QTextStream &out, QTextStream &err);

private:
    QString m_configFile;
};
