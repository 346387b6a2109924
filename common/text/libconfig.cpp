/*
 * Reads the pause and failure-limit settings: blanks are trimmed, a whole number is required, and
 * a value outside the range gives nothing ("70000" or "-1" for the pause).
 */
#include "libconfig.h"

std::optional<std::chrono::milliseconds> pauseSetting(const QString &text)
{
    bool ok = false;
    const int ms = text.trimmed().toInt(&ok);
    if (!ok || ms < 0 || ms > 60000)
        return std::nullopt;
    return std::chrono::milliseconds(ms);
}

std::optional<int> maxCentreFailuresSetting(const QString &text)
{
    bool ok = false;
    const int count = text.trimmed().toInt(&ok);
    if (!ok || count < 0 || count > 1000)
        return std::nullopt;
    return count;
}
