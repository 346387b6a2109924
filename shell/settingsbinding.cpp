/*
 * Moves the four saved settings between SavedSettings and the window's controls. showSettings
 * fills the controls; settingsToSave and settingsOnClose read them back in two ways that share
 * takeTimedRun; lastSyncToSave chooses which date a save writes.
 */
#include "settingsbinding.h"

#include "common/report/logfile.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace {

// Compared with pickerTime's "HH:mm:ss" text, so both must use the same format.
const QString Midnight = u"00:00:00"_s;

// The timed run and its time from the window; midnight means no timed run.
void takeTimedRun(SavedSettings &settings, const SettingsControls &controls)
{
    settings.GAuto = controls.chkAuto->isChecked() ? 1 : 0;
    settings.GAutoTime = pickerTime(controls.dtpAuto);
    // E.g. chkAuto ticked with the picker at 00:00:00 gives GAuto 0, while the check box itself
    // stays ticked.
    if (settings.GAutoTime == Midnight)
        settings.GAuto = 0;
}

} // namespace

void showSettings(const SavedSettings &settings, const SettingsControls &controls)
{
    controls.chkAuto->setChecked(settings.GAuto != 0);
    controls.chkOut->setChecked(settings.GOut != 0);
    controls.dtpAuto->setTime(QTime::fromString(settings.GAutoTime, u"HH:mm:ss"_s));
    controls.txtLastSyn->setText(settings.GAutoLast);
}

SavedSettings settingsToSave(const SettingsControls &controls)
{
    SavedSettings settings;
    takeTimedRun(settings, controls);
    // A save rewrites the date through LIB_FormatDate; closing the window keeps the text exactly
    // as typed.
    settings.GAutoLast = LIB_FormatDate(controls.txtLastSyn->text(), u"yyyy-mm-dd"_s);
    settings.GOut = controls.chkOut->isChecked() ? 1 : 0;
    return settings;
}

SavedSettings settingsOnClose(SavedSettings current, const SettingsControls &controls)
{
    takeTimedRun(current, controls);
    current.GAutoLast = controls.txtLastSyn->text();
    return current;
}

QString lastSyncToSave(const QString &shown, const QString &known, const QString &storedNow)
{
    // When the store still holds what the window last knew, nothing else has written since, so the
    // shown date wins even if it is earlier than the stored one.
    if (storedNow == known)
        return shown;
    // "yyyy-mm-dd" orders as text; "" (no date) comes first.
    return normalisedLastSync(storedNow) > normalisedLastSync(shown) ? storedNow : shown;
}

QString pickerTime(const QTimeEdit *picker)
{
    return picker->time().toString(u"HH:mm:ss"_s);
}
