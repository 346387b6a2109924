#pragma once

#include "sync/savedsettings.h"
#include "sync/syncrun.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimeEdit>

// The controls of the main window that show the four saved settings.
struct SettingsControls
{
    QCheckBox *chkAuto;
    QTimeEdit *dtpAuto;
    QLineEdit *txtLastSyn;
    QCheckBox *chkOut;
};

// Fills the controls from the settings (the date as stored).
void showSettings(const SavedSettings &settings, const SettingsControls &controls);

// The four settings as the save button takes them: the date rewritten as "yyyy-mm-dd" when it
// reads as a date, and no timed run at midnight (the check box is left as it is).
SavedSettings settingsToSave(const SettingsControls &controls);

// What closing the window keeps: the timed run and its time as shown, the date exactly as
// typed; include-cancelled stays as it was saved.
SavedSettings settingsOnClose(SavedSettings current, const SettingsControls &controls);

// The last-synchronisation date a save may write: the one shown, unless a later date has been
// saved elsewhere (a headless run, another copy) since the window read or wrote the store.
// Dates compare as days; one that reads as no date counts as none.
QString lastSyncToSave(const QString &shown, const QString &known, const QString &storedNow);

// The time in the picker, "hh:mm:ss".
QString pickerTime(const QTimeEdit *picker);
