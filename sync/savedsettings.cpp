/*
 * Reads and writes the four cardsync settings in group "Settings" of a `QSettings` store. Each
 * save method calls `sync`, so another process reading the store sees the change at once.
 */
#include "savedsettings.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Group = u"Settings"_s;

qint16 storedNumber(const QSettings &settings, const QString &key)
{
    bool ok = false;
    const int value = settings.value(key, u"0"_s).toString().trimmed().toInt(&ok);
    // Text that is not a whole number, or falls outside the qint16 range, gives 0: " 1 " gives 1,
    // "40000" gives 0.
    return ok && value >= -32768 && value <= 32767 ? qint16(value) : qint16(0);
}

} // namespace

QSettings savedSettingsStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Tessaly"_s, u"cardsync"_s);
}

SavedSettings SavedSettings::load(QSettings &store)
{
    store.beginGroup(Group);
    SavedSettings saved;
    saved.GAuto = storedNumber(store, u"GAuto"_s);
    saved.GOut = storedNumber(store, u"GOut"_s);
    saved.GAutoTime = store.value(u"GAutoTime"_s, u"00:00:00"_s).toString();
    saved.GAutoLast = store.value(u"GAutoLast"_s, u""_s).toString();
    store.endGroup();
    // A zero time turns the timed run off even when 1 is stored for GAuto.
    if (saved.GAutoTime == u"00:00:00"_s)
        saved.GAuto = 0;
    return saved;
}

// Each save reaches the file at once, so that a run or window in another process reads it.
void SavedSettings::saveAll(QSettings &store) const
{
    // Writing through `saveOnClose` first gives the key order GAuto, GAutoTime, GAutoLast, then
    // GOut.
    saveOnClose(store);
    store.beginGroup(Group);
    store.setValue(u"GOut"_s, QString::number(GOut));
    store.endGroup();
    store.sync();
}

void SavedSettings::saveOnClose(QSettings &store) const
{
    store.beginGroup(Group);
    store.setValue(u"GAuto"_s, QString::number(GAuto));
    store.setValue(u"GAutoTime"_s, GAutoTime);
    store.setValue(u"GAutoLast"_s, GAutoLast);
    store.endGroup();
    store.sync();
}

bool SavedSettings::saveLastSync(QSettings &store, const QString &date, QString *why)
{
    store.beginGroup(Group);
    store.setValue(u"GAutoLast"_s, date);
    store.endGroup();
    store.sync();
    // The status is read after `sync`, so a write that failed to reach the file is reported; `why`
    // must point to a string.
    if (store.status() == QSettings::NoError)
        return true;
    *why = u"无法写入设置 "_s + store.fileName();
    return false;
}
