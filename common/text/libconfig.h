#pragma once

#include <QString>

#include <array>
#include <chrono>
#include <optional>

// The pause between centre requests as written in the configuration or on the command line:
// whole milliseconds from 0 to 60000; nothing for any other text.
std::optional<std::chrono::milliseconds> pauseSetting(const QString &text);

// The number of consecutive failed centre requests after which a run ends, as written in the
// configuration: a whole number from 0 (never) to 1000; nothing for any other text.
std::optional<int> maxCentreFailuresSetting(const QString &text);

// The configuration file's values as the programs use them, read once at start-up and the same
// for every thread afterwards. The database values keep the library's own names.
struct LibConfig
{
    QString gDBDriver;   // DRIVER: the Qt SQL driver; "" means QOCI
    QString gDBName;     // DSN
    QString gDBServer;   // SERVER: host[:port] where one is needed
    QString gDBUser;     // UID
    QString gDBPassword; // PWD, unscrambled
    // CAFILE made absolute against the program directory; "" for the system's authorities.
    QString caFile;
    // PAUSE_MS and MAX_CENTRE_FAILURES; a value that is no setting leaves the default and says
    // why in its complaint (a slower pace and an earlier end are the safe side).
    std::chrono::milliseconds pause{100};
    int maxCentreFailures = 5;
    QString pauseComplaint;
    QString maxCentreFailuresComplaint;
    // The working directories, each ending with the separator: the program directory, then
    // BIN, DOC, CFG, LOG, TMP, DAT below it, then BaseParam, CardParam, Template and Z3950
    // below CFG\BM.
    std::array<QString, 11> gDirs;
};
