/*
 * Picks the settings file for a terminal command: the system settings file when the named
 * configuration resolves to the system's configuration, otherwise the user's store.
 */
#include "settingsplace.h"

#include "sync/savedsettings.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

bool sameFile(const QString &a, const QString &b)
{
    // canonicalFilePath follows links and is empty for a file that does not exist, so two missing
    // files never match.
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

SettingsPlace SettingsPlace::installed()
{
    return {QStringLiteral(CARDSYS_CONFIG),
            QStringLiteral(CARDSYS_STATE_DIR) + u"/Tessaly/cardsync.conf"_s};
}

QString SettingsPlace::settingsFileFor(const QString &configFile, bool status) const
{
    // Only --status without --config falls back to the system configuration; a run without one
    // gets "", which never matches, and so uses the user's store.
    const QString config = configFile.isEmpty() && status ? systemConfig : configFile;
    return sameFile(config, systemConfig) ? systemSettings : QString();
}

QSettings runSettingsStore(const SettingsPlace &place, const QString &configFile, bool status)
{
    const QString file = place.settingsFileFor(configFile, status);
    if (file.isEmpty())
        return savedSettingsStore();
    return QSettings(file, QSettings::IniFormat);
}
