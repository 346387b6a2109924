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
};

// Exit codes: 0 the run completed, 1 start-up failed, 2 the reader selection failed,
// 3 the run was cancelled.
int runHeadless(const HeadlessOptions &options);
