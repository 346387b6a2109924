#pragma once

#include <QString>

#include <optional>

// One unattended run from the command line (cardsync --run).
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
constexpr int Completed = 0;       // every reader went through
constexpr int StartUpFailed = 1;   // configuration, database or parameters
constexpr int SelectionFailed = 2; // the reader selection failed
constexpr int Cancelled = 3;       // Ctrl-C or a termination signal
constexpr int ReadersFailed = 4;   // completed; the readers that failed wait on the retry list
constexpr int Locked = 5;          // another run holds the lock
constexpr int WriteFailed = 6;     // a log or the saved date could not be written
constexpr int CentreDown = 7;      // the centre stopped answering; the run ended early
constexpr int BadCommandLine = 64; // wrong options or values
} // namespace ExitCode

int runHeadless(const HeadlessOptions &options);

// Prints the number of readers on the retry list (cardsync --retry-list).
int printRetryList(const QString &configFile);
