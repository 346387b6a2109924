#pragma once

#include <QSettings>
#include <QString>

// The per-user settings store of cardsync (organisation Tessaly, application cardsync) that the
// window, the headless run and the tests open.
QSettings savedSettingsStore();

// The four saved settings of cardsync, group "Settings" of a settings store. The window and the
// headless run share them.
struct SavedSettings
{
    qint16 GAuto = 0;                               // timed run on (1) or off (0)
    QString GAutoTime = QStringLiteral("00:00:00"); // its time of day, "hh:mm:ss"
    QString GAutoLast;                              // the last synchronisation date
    qint16 GOut = 0;                                // include cancelled readers

    // Reads the store; a missing key gives its default, a value that is not a number 0, and
    // a time of "00:00:00" switches the timed run off.
    static SavedSettings load(QSettings &store);
    // Writes the four keys in the order GAuto, GAutoTime, GAutoLast, GOut.
    void saveAll(QSettings &store) const;
    // Writes GAuto, GAutoTime and GAutoLast (what closing the window keeps).
    void saveOnClose(QSettings &store) const;
    // Writes GAutoLast alone (what a headless run changes); false (and why) when the store
    // could not be written.
    static bool saveLastSync(QSettings &store, const QString &date, QString *why);
};
