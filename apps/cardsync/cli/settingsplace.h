#pragma once

#include <QSettings>
#include <QString>

// Where the terminal commands of cardsync keep the saved settings and the record of the last
// run. For the system's configuration (given directly or through a link, as the service gives
// it) that is one place whoever calls: the settings file in the system state folder. For any
// other configuration it is the user's settings store (savedSettingsStore()).
struct SettingsPlace
{
    QString systemConfig;   // the system's configuration file
    QString systemSettings; // the settings file that goes with it

    // The place this build installs: CARDSYS_CONFIG and the state folder CARDSYS_STATE_DIR.
    static SettingsPlace installed();

    // The settings file for the configuration the command names ("" for none: cardsync
    // --status then reads the system's when it exists), or "" for the user's store.
    QString settingsFileFor(const QString &configFile, bool status) const;
};

// The settings store for that configuration: the system's or the user's.
QSettings runSettingsStore(const SettingsPlace &place, const QString &configFile, bool status);
