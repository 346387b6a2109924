/*
 * Implements the shell test fixtures. SettingsSandbox sends user-scope settings to a temporary
 * folder, and both store and stored go through savedSettingsStore inside group "Settings".
 * openWindow builds the window with no pause between runs and with a given test for a notification
 * area.
 */
#include "shellfixture.h"

#include "sync/savedsettings.h"

using namespace Qt::Literals::StringLiterals;

SettingsSandbox::SettingsSandbox()
{
    // setPath changes the process-wide path, so it is redirected for both formats, whichever one
    // savedSettingsStore uses.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

void SettingsSandbox::store(const QMap<QString, QString> &values) const
{
    QSettings settings = savedSettingsStore();
    // clear empties the whole store, not just the group.
    settings.clear();
    settings.beginGroup(u"Settings"_s);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

QString SettingsSandbox::stored(const QString &key) const
{
    QSettings settings = savedSettingsStore();
    settings.beginGroup(u"Settings"_s);
    // "<absent>" tells a missing key apart from a stored empty text.
    return settings.value(key, u"<absent>"_s).toString();
}

std::unique_ptr<cardsync::frmMarcData> openWindow(LibContext &lib, MarcContext &marc,
                                                  bool desktopHasTray)
{
    // Wraps the fixed answer in a function that always returns it.
    return openWindow(lib, marc, [desktopHasTray] { return desktopHasTray; });
}

std::unique_ptr<cardsync::frmMarcData> openWindow(LibContext &lib, MarcContext &marc,
                                                  std::function<bool()> trayAvailable)
{
    cardsync::frmMarcData::Overrides overrides;
    overrides.runPause = std::chrono::milliseconds(0);
    overrides.trayAvailable = std::move(trayAvailable);
    return std::make_unique<cardsync::frmMarcData>(lib, marc, overrides);
}
